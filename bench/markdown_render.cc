// What rendering Markdown costs, apart from the file system: the Markdown
// path of a run (title split, CommonMark rendering, snippet) against the
// text path (the body with "<br>" before each line end, its snippet) over
// the same articles in memory.
//
//   bench_markdown_render [COUNT [KB]]     (default 10000 articles of 9 KB)
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "generator/index_list.h"
#include "generator/markdown.h"
#include "workspace/text.h"

namespace {

// Builds COUNT Markdown articles in memory from one fixed seed, so every run times the same input,
// then times the two paths over them. The Markdown path runs as three loops, each over the
// previous loop's stored results, so split, render and snippet get separate times. Every output's
// size is added into `out` and printed, so each result is used.
constexpr const char* kWords[] = {
    "amber", "harbour", "lantern", "meadow", "copper",  "river",  "garden", "winter",
    "bread", "window",  "quiet",   "stone",  "orchard", "little", "kettle", "summer",
    "the",   "a",       "of",      "and",    "in",      "with",   "on",     "for",
};
constexpr int kWordCount = sizeof kWords / sizeof kWords[0];

// An xorshift step on every call; Below keeps the bits above the low 11 and takes them modulo `n`,
// which must be above zero.
struct Random {
  std::uint64_t state;
  int Below(int n) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<int>((state >> 11) % static_cast<std::uint64_t>(n));
  }
};

std::string Words(Random& r, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i) text += ' ';
    const std::string word = kWords[r.Below(kWordCount)];
    // Cases 0 to 3 each come one time in thirty, so about 4 words in 30 get emphasis, strong
    // emphasis, a link or a code span.
    switch (r.Below(30)) {
      case 0: text += "*" + word + "*"; break;
      case 1: text += "**" + word + "**"; break;
      case 2: text += "[" + word + "](" + word + ".html)"; break;
      case 3: text += "`" + word + "`"; break;
      default: text += word;
    }
  }
  return text;
}

// A Markdown article of about `size` bytes: a heading title, paragraphs,
// a list, a subheading and a code block now and then; LF line ends.
std::string Article(Random& r, int number, std::size_t size) {
  std::string text = "# " + Words(r, 4) + " " + std::to_string(number) + "\n\n";
  // The test comes only between blocks, so an article ends at or past `size`, overshooting by at
  // most one block: up to a 40-word and a 30-word line.
  while (text.size() < size) {
    switch (r.Below(8)) {
      case 0:
        for (int i = 0; i < 4; ++i) text += "- " + Words(r, 6) + "\n";
        break;
      case 1: text += "## " + Words(r, 3) + "\n"; break;
      case 2: text += "```\nint x = a < b && c;\nreturn x;\n```\n"; break;
      default: text += Words(r, 40) + "\n" + Words(r, 30) + "\n";
    }
    text += "\n";
  }
  return text;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
  // KB is in units of 1024 bytes, so the default 9 gives articles of at least 9216 bytes.
  const std::size_t size = (argc > 2 ? std::atoi(argv[2]) : 9) * std::size_t{1024};
  Random r{0x9E3779B97F4A7C15ull};
  std::vector<std::string> articles;
  std::size_t bytes = 0;
  for (int i = 0; i < count; ++i) {
    articles.push_back(Article(r, i + 1, size));
    bytes += articles.back().size();
  }

  std::size_t out = 0;
  std::vector<std::string> bodies, pages;
  bodies.reserve(articles.size());
  pages.reserve(articles.size());
  // The stage timers cover only the calls and the pushes, since the articles were all built
  // beforehand.
  auto start = std::chrono::steady_clock::now();
  for (const std::string& article : articles)
    bodies.push_back(bm::SplitMarkdownArticle(article)->body);
  const double split = Seconds(start);
  start = std::chrono::steady_clock::now();
  for (const std::string& body : bodies) pages.push_back(bm::RenderMarkdown(body));
  const double render = Seconds(start);
  start = std::chrono::steady_clock::now();
  // The snippet length 297 is the same one the text path passes below, so both paths make snippets
  // of the same length.
  for (const std::string& html : pages) out += html.size() + bm::MarkdownSnippet(html, 297).size();
  const double snippet = Seconds(start);
  const double markdown = split + render + snippet;

  start = std::chrono::steady_clock::now();
  for (const std::string& article : articles) {
    // Line ends turn into CR LF, as in the text articles. The first line becomes the title, and
    // the rest gets "<br>" before each line end.
    const std::string text = bm::ReplaceAll(article, "\n", "\r\n");
    const std::size_t title_end = text.find("\r\n");
    const std::string body = bm::ReplaceAll(text.substr(title_end + 2), "\r\n", "<br>\r\n");
    out += body.size() + bm::MakeSnippet(body, 297).size();
  }
  const double plain = Seconds(start);

  // Both rates divide the input's size by the time, so they compare directly even though the two
  // paths write different amounts.
  const double mib = static_cast<double>(bytes) / (1024.0 * 1024.0);
  std::printf("%d articles, %.1f MiB (%zu bytes of output)\n", count, mib, out);
  std::printf("markdown: %.3f s, %.1f MiB/s, %.1f us per article\n", markdown, mib / markdown,
              1e6 * markdown / count);
  std::printf("  split %.3f s, render %.3f s, snippet %.3f s\n", split, render, snippet);
  std::printf("text:     %.3f s, %.1f MiB/s, %.1f us per article\n", plain, mib / plain,
              1e6 * plain / count);
  return 0;
}
