// The floor the generator is measured against: the plain read and write of
// the same files, with nothing in between.
//
//   bench_floor IN_DIR OUT_DIR EXTRA_BYTES
//
// Reads every *.txt and *.md file of IN_DIR and writes OUT_DIR/<name>.html
// holding the article's bytes plus EXTRA_BYTES (the article template's
// size), so each file is about the size of its page; then one index file of
// about 120 bytes per article.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool ReadAll(const std::string& path, std::string* text) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  text->clear();
  char buffer[64 * 1024];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text->append(buffer, static_cast<size_t>(n));
  ::close(fd);
  return n == 0;
}

bool WriteAll(const std::string& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) return false;
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  return ::close(fd) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: bench_floor IN_DIR OUT_DIR EXTRA_BYTES\n", stderr);
    return 2;
  }
  const std::string in = argv[1], out = argv[2];
  const std::string extra(static_cast<size_t>(std::atol(argv[3])), 'x');
  DIR* dir = ::opendir(in.c_str());
  if (!dir) return 1;
  std::string text, page;
  size_t files = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    const std::size_t dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? "" : name.substr(dot);
    if (extension != ".txt" && extension != ".md") continue;
    if (!ReadAll(in + "/" + name, &text)) return 1;
    page = extra;
    page += text;
    if (!WriteAll(out + "/" + name.substr(0, dot) + ".html", page)) return 1;
    ++files;
  }
  ::closedir(dir);
  return WriteAll(out + "/index.html", std::string(files * 120, 'i')) ? 0 : 1;
}
