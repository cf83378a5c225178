// The least a build with nothing to do must do, for bench/incremental: list
// the input and the output folder and look at (stat) every file of both,
// the looks split between two threads, as the program splits them.
//
//   bench_looks IN_DIR OUT_DIR
//
// A build that trusts its record does at least this, and a process start,
// before it knows that nothing changed.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Folder {
  int fd = -1;
  std::vector<std::string> names;
};

bool List(const char* path, Folder* folder) {
  DIR* dir = ::opendir(path);
  if (!dir) return false;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") folder->names.push_back(name);
  }
  ::closedir(dir);
  folder->fd = ::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
  return folder->fd >= 0;
}

// Looks at every other file of the folder, starting at `first`.
long LookAt(const Folder& folder, std::size_t first) {
  long found = 0;
  struct stat st;
  for (std::size_t i = first; i < folder.names.size(); i += 2)
    found += ::fstatat(folder.fd, folder.names[i].c_str(), &st, 0) == 0 ? 1 : 0;
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_looks IN_DIR OUT_DIR\n");
    return 2;
  }
  Folder in, out;
  if (!List(argv[1], &in) || !List(argv[2], &out)) {
    std::perror("bench_looks");
    return 1;
  }
  long found[2] = {0, 0};
  std::thread other([&] { found[1] = LookAt(in, 1) + LookAt(out, 1); });
  found[0] = LookAt(in, 0) + LookAt(out, 0);
  other.join();
  std::printf("%ld files looked at\n", found[0] + found[1]);
  return 0;
}
