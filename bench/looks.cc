// The least a build with nothing to do must do, for bench/incremental and
// bench/assets: list the input and the output folder and every folder
// beneath them, and look at (stat) every file of both trees, the looks
// split between two threads, as the program splits them.
//
//   bench_looks IN_DIR OUT_DIR
//
// The two trees are listed at once, one on each thread (a folder found by
// the listing's own entry type, so no look is spent on finding folders);
// then each thread looks at every other name of every folder. A build that
// trusts its record does at least this, and a process start, before it
// knows that nothing changed.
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

// Lists the folder at `path` and, after it, every folder beneath it.
bool List(const std::string& path, std::vector<Folder>* folders) {
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return false;
  Folder folder;
  std::vector<std::string> subfolders;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool is_folder = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN) {
      struct stat st;
      is_folder = ::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                  S_ISDIR(st.st_mode);
    }
    if (is_folder) subfolders.push_back(path + "/" + name);
    folder.names.push_back(name);
  }
  ::closedir(dir);
  folder.fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder.fd < 0) return false;
  folders->push_back(std::move(folder));
  for (const std::string& subfolder : subfolders)
    if (!List(subfolder, folders)) return false;
  return true;
}

// Looks at every other file of every folder, starting at `first`.
long LookAt(const std::vector<Folder>& folders, std::size_t first) {
  long found = 0;
  struct stat st;
  for (const Folder& folder : folders)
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
  std::vector<Folder> in, out;
  bool in_listed = false;
  std::thread lister([&] { in_listed = List(argv[1], &in); });
  const bool out_listed = List(argv[2], &out);
  lister.join();
  if (!in_listed || !out_listed) {
    std::perror("bench_looks");
    return 1;
  }
  long found[2] = {0, 0};
  std::thread other([&] { found[1] = LookAt(in, 1) + LookAt(out, 1); });
  found[0] = LookAt(in, 0) + LookAt(out, 0);
  other.join();
  std::printf("%ld files looked at in %zu folders\n", found[0] + found[1],
              in.size() + out.size());
  return 0;
}
