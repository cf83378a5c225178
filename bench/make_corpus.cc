// Writes a deterministic corpus of articles for the benchmark:
//
//   bench_make_corpus DIR COUNT [long|markdown]
//
// DIR/article-000001.txt ... each a title line and a body of a few
// paragraphs (about 2.5 KB on average), CR LF line ends, ASCII only. With
// "long", each body is about 9 KB, with more emphasis and some character
// entities, and about one title in fifty repeats an earlier one, so its
// page name collides. With "markdown", DIR/article-000001.md ... of about
// 9 KB, titles repeating as in "long", in Markdown with LF line ends: a
// heading title, paragraphs with emphasis, links and code spans, and now
// and then a subheading, a list or a code block. The same COUNT and shape
// always give the same bytes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* kWords[] = {
    "amber",   "harbour", "lantern", "meadow",  "copper",  "river",   "garden",  "winter",
    "morning", "bread",   "window",  "quiet",   "stone",   "orchard", "little",  "journey",
    "kettle",  "summer",  "bright",  "valley",  "thread",  "market",  "cloud",   "evening",
    "paper",   "silver",  "autumn",  "bridge",  "lighthouse", "cedar", "hollow", "wander",
    "field",   "letter",  "honey",   "shore",   "pine",    "slow",    "warm",    "corner",
    "story",   "basket",  "village", "candle",  "glass",   "harvest", "road",    "spring",
    "tea",     "walk",    "notes",   "garden",  "linen",   "salt",    "rain",    "willow",
    "the",     "a",       "of",      "and",     "in",      "with",    "on",      "for",
};
constexpr int kWordCount = sizeof kWords / sizeof kWords[0];

// A small generator with fixed arithmetic, so every platform gives the same corpus.
struct Random {
  std::uint64_t state;
  std::uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<std::uint32_t>(state >> 11);
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }
};

std::string Title(Random& r, int number) {
  std::string title;
  const int words = 3 + r.Below(4);
  for (int i = 0; i < words; ++i) {
    std::string word = kWords[r.Below(kWordCount)];
    word[0] = static_cast<char>(word[0] - 'a' + 'A');
    title += word + " ";
  }
  return title + std::to_string(number);
}

constexpr const char* kEntities[] = {"&amp;", "&eacute;", "&mdash;", "&quot;", "&#8217;"};

std::string Sentence(Random& r, bool rich) {
  std::string s;
  const int words = 6 + r.Below(12);
  for (int i = 0; i < words; ++i) {
    std::string word = kWords[r.Below(kWordCount)];
    if (i == 0) word[0] = static_cast<char>(word[0] - 'a' + 'A');
    if (r.Below(rich ? 12 : 40) == 0) word = "<em>" + word + "</em>";
    if (rich && r.Below(30) == 0) word += kEntities[r.Below(5)];
    s += word;
    s += i + 1 < words ? (r.Below(9) == 0 ? ", " : " ") : ". ";
  }
  return s;
}

// A Markdown sentence: words with emphasis, strong emphasis, links and
// code spans now and then.
std::string MarkdownSentence(Random& r) {
  std::string s;
  const int words = 6 + r.Below(12);
  for (int i = 0; i < words; ++i) {
    std::string word = kWords[r.Below(kWordCount)];
    if (i == 0) word[0] = static_cast<char>(word[0] - 'a' + 'A');
    switch (r.Below(40)) {
      case 0: case 1: case 2: word = "*" + word + "*"; break;
      case 3: word = "**" + word + "**"; break;
      case 4: word = "[" + word + "](" + word + ".html)"; break;
      case 5: word = "`" + word + "`"; break;
      default: break;
    }
    s += word;
    s += i + 1 < words ? (r.Below(9) == 0 ? ", " : " ") : ". ";
  }
  return s;
}

// A Markdown body of about 9 KB.
std::string MarkdownBody(Random& r) {
  std::string text;
  const int paragraphs = 13 + r.Below(8);
  for (int p = 0; p < paragraphs; ++p) {
    text += "\n";
    switch (r.Below(8)) {
      case 0: {
        const int items = 3 + r.Below(4);
        for (int i = 0; i < items; ++i) text += "- " + MarkdownSentence(r) + "\n";
        break;
      }
      case 1:
        text += "## " + Title(r, p + 1) + "\n\n";
        break;
      case 2:
        text += "```\nfor (int i = 0; i < n && ok; ++i)\n  total += weight[i];\n```\n";
        break;
      default:
        break;
    }
    const int sentences = 4 + r.Below(5);
    std::string paragraph;
    for (int s = 0; s < sentences; ++s) paragraph += MarkdownSentence(r);
    paragraph.pop_back();  // the space after the last sentence
    // Lines of about 80 characters, as a writer's editor wraps them.
    for (std::size_t at = 0; at < paragraph.size();) {
      std::size_t end = at + 80 < paragraph.size() ? paragraph.find(' ', at + 80) : paragraph.npos;
      if (end == paragraph.npos) end = paragraph.size();
      text += paragraph.substr(at, end - at) + "\n";
      at = end + 1;
    }
  }
  return text;
}

bool WriteFile(const std::string& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  return ::close(fd) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string shape = argc == 4 ? argv[3] : "";
  if ((argc != 3 && argc != 4) || (argc == 4 && shape != "long" && shape != "markdown")) {
    std::fputs("usage: bench_make_corpus DIR COUNT [long|markdown]\n", stderr);
    return 2;
  }
  const std::string dir = argv[1];
  const int count = std::atoi(argv[2]);
  const bool rich = argc == 4;
  const bool markdown = shape == "markdown";
  std::string previous_title;
  ::mkdir(dir.c_str(), 0755);
  Random r{0x9E3779B97F4A7C15ull};
  char name[32];
  for (int n = 1; n <= count; ++n) {
    std::string title = Title(r, n);
    if (rich && n > 1 && r.Below(50) == 0) title = previous_title;
    previous_title = title;
    if (markdown) {
      std::snprintf(name, sizeof name, "/article-%06d.md", n);
      if (!WriteFile(dir + name, "# " + title + "\n" + MarkdownBody(r))) {
        std::perror((dir + name).c_str());
        return 1;
      }
      continue;
    }
    std::string text = title + "\r\n";
    const int paragraphs = rich ? 10 + r.Below(8) : 3 + r.Below(5);
    for (int p = 0; p < paragraphs; ++p) {
      const int sentences = rich ? 4 + r.Below(5) : 2 + r.Below(5);
      for (int s = 0; s < sentences; ++s) text += Sentence(r, rich);
      text.pop_back();  // the space after the last sentence
      text += p + 1 < paragraphs ? "\r\n\r\n" : "\r\n";
    }
    std::snprintf(name, sizeof name, "/article-%06d.txt", n);
    if (!WriteFile(dir + name, text)) {
      std::perror((dir + name).c_str());
      return 1;
    }
  }
  return 0;
}
