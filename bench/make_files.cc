// Writes a deterministic tree of image files for the benchmark, the files a
// site copies beside its pages:
//
//   bench_make_files DIR COUNT
//
// DIR/img/2022/01/photo-000001.jpg ... COUNT files spread evenly, in order,
// over 36 folders (img/2022/01 to img/2024/12); about seven in ten end in
// ".jpg", a quarter in ".png", the rest in ".webp". Sizes are a mix of
// small and large: six in ten from 2 to 10 KB (icons, thumbnails), three in
// ten from 10 to 40 KB, nearly one in ten from 40 to 100 KB and one in a
// hundred from 100 to 200 KB, about 19 KB on average (20,000 files: about
// 380 MB). The bytes are a fixed sequence that neither repeats nor
// compresses, as a compressed image's. The same COUNT always gives the same
// bytes. Prints the count and the total size.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The generator of bench_make_corpus: fixed arithmetic, the same everywhere.
struct Random {
  std::uint64_t state;
  std::uint64_t Next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
  int Between(int low, int high) {  // low to high, both included
    return low + static_cast<int>(Next() % static_cast<std::uint64_t>(high - low + 1));
  }
};

int SizeOf(Random& r) {
  const int kind = r.Between(0, 99);
  if (kind < 60) return r.Between(2 * 1024, 10 * 1024);
  if (kind < 90) return r.Between(10 * 1024, 40 * 1024);
  if (kind < 99) return r.Between(40 * 1024, 100 * 1024);
  return r.Between(100 * 1024, 200 * 1024);
}

const char* ExtensionOf(Random& r) {
  const int kind = r.Between(0, 19);
  return kind < 14 ? ".jpg" : kind < 19 ? ".png" : ".webp";
}

bool WriteFile(const std::string& path, const char* bytes, std::size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  const bool ok = ::write(fd, bytes, size) == static_cast<ssize_t>(size);
  return ::close(fd) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::atoi(argv[2]) < 0) {
    std::fputs("usage: bench_make_files DIR COUNT\n", stderr);
    return 2;
  }
  const std::string dir = argv[1];
  const int count = std::atoi(argv[2]);
  constexpr int kYears = 3, kFolders = kYears * 12;
  ::mkdir(dir.c_str(), 0755);
  ::mkdir((dir + "/img").c_str(), 0755);
  for (int year = 0; year < kYears; ++year)
    ::mkdir((dir + "/img/" + std::to_string(2022 + year)).c_str(), 0755);
  Random sizes{0x2545F4914F6CDD1Dull};
  Random bytes{0x9E3779B97F4A7C15ull};
  std::vector<char> data(200 * 1024 + 8);
  std::uint64_t total = 0;
  char name[64];
  int made_folder = -1;
  for (int n = 0; n < count; ++n) {
    const int folder = static_cast<int>(static_cast<long long>(n) * kFolders / count);
    std::snprintf(name, sizeof name, "/img/%d/%02d", 2022 + folder / 12, folder % 12 + 1);
    const std::string folder_path = dir + name;
    if (folder != made_folder) {
      ::mkdir(folder_path.c_str(), 0755);
      made_folder = folder;
    }
    const int size = SizeOf(sizes);
    for (int at = 0; at < size; at += 8) {
      const std::uint64_t word = bytes.Next();
      std::memcpy(data.data() + at, &word, sizeof word);
    }
    std::snprintf(name, sizeof name, "/photo-%06d%s", n + 1, ExtensionOf(sizes));
    if (!WriteFile(folder_path + name, data.data(), static_cast<std::size_t>(size))) {
      std::perror((folder_path + name).c_str());
      return 1;
    }
    total += static_cast<std::uint64_t>(size);
  }
  std::printf("%d files, %llu bytes\n", count, static_cast<unsigned long long>(total));
  return 0;
}
