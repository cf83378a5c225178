#include "live_preview/folder_watcher.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <thread>
#include <tuple>

namespace bm {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kWatchMask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE |
                                     IN_DELETE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF |
                                     IN_ONLYDIR;

// What a listing compares of an entry: a save changes at least one.
struct EntryState {
  mode_t mode = 0;
  off_t size = 0;
  ino_t inode = 0;
  std::int64_t modified_ns = 0;
  bool operator==(const EntryState&) const = default;
};
using Listing = std::map<std::string, EntryState>;

struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const Identity&) const = default;
};

std::optional<Identity> IdentityOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return Identity{st.st_dev, st.st_ino};
}

std::string ParentOf(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const std::size_t slash = trimmed.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : trimmed.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const std::size_t slash = trimmed.rfind('/');
  return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

}  // namespace

class FolderWatcher::Impl {
 public:
  struct Folder {
    std::string path;
    bool given = false;                   // one of the options' folders: looked for
                                          // again when it goes; a subfolder is let go
    bool tree = false;                    // its subfolders are watched too
    int wd = -1;                          // its inotify watch
    bool polled = false;                  // listed and compared instead
    bool present = false;                 // watched or polled now
    Listing listing;                      // when polled: as last seen
    std::vector<std::string> ignored;     // names in it not to watch
  };

  FolderWatchOptions options;
  Changed changed;
  Notice notice;
  std::vector<Folder> folders;
  std::vector<std::pair<std::string, std::string>> ignored;  // parent path, name
  int inotify_fd = -1;
  int wake_fd = -1;
  std::atomic<bool> stop{false};
  std::atomic<bool> triggered{false};
  std::atomic<bool> polling{false};
  bool noticed = false;
  std::thread thread;

  ~Impl() {
    if (inotify_fd >= 0) ::close(inotify_fd);
    if (wake_fd >= 0) ::close(wake_fd);
  }

  void Wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_fd, &one, sizeof one);
  }

  // The names `folder` must not count: the entries of the ignored folders
  // that lie directly in it, found by identity, so a second spelling of the
  // same folder (a link, "..") is the same folder.
  std::vector<std::string> IgnoredNamesIn(const std::string& folder) const {
    std::vector<std::string> names;
    const std::optional<Identity> self = IdentityOf(folder);
    if (!self) return names;
    for (const auto& [parent, name] : ignored)
      if (IdentityOf(parent) == self) names.push_back(name);
    return names;
  }

  // Whether a change of the entry `name` of `folder` is a change of the
  // site's sources. In a folder watched with its subfolders, a hidden
  // subfolder (".git") is not a source: what happens in it is no change.
  static bool Counts(const Folder& folder, std::string_view name, bool is_folder) {
    if (IsEditorTemporaryName(name)) return false;
    if (folder.tree && is_folder && name.starts_with('.')) return false;
    return std::find(folder.ignored.begin(), folder.ignored.end(), name) == folder.ignored.end();
  }

  Listing List(const Folder& folder) const {
    Listing listing;
    DIR* dir = ::opendir(folder.path.c_str());
    if (dir == nullptr) return listing;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      struct stat st {};
      if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (!Counts(folder, name, S_ISDIR(st.st_mode))) continue;
      listing[std::string(name)] = {st.st_mode, st.st_size, st.st_ino,
                                    st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
    }
    ::closedir(dir);
    return listing;
  }

  // The subfolders of `folder` to watch with it: real folders (no links,
  // which could lead out of the tree or round in a circle) whose names count.
  std::vector<std::string> SubfoldersOf(const Folder& folder) const {
    std::vector<std::string> names;
    for (const auto& [name, state] : List(folder))
      if (S_ISDIR(state.mode)) names.push_back(name);
    return names;
  }

  void Say(LivePreviewError problem) {
    if (notice) notice(problem);
  }

  std::optional<std::size_t> Find(const std::string& path) const {
    for (std::size_t i = 0; i < folders.size(); ++i)
      if (folders[i].path == path) return i;
    return std::nullopt;
  }

  // Takes the inotify watch `wd` away, unless another folder still has it
  // (one folder reached two ways: inotify gives a folder one watch).
  void LetGoOfWatch(int wd) {
    if (wd < 0 || inotify_fd < 0) return;
    if (std::any_of(folders.begin(), folders.end(), [&](const Folder& f) { return f.wd == wd; }))
      return;
    ::inotify_rm_watch(inotify_fd, wd);
  }

  // Watches folders[index] if it is there now, and then its subfolders when
  // it is a tree; true when it newly is watched.
  bool TryWatch(std::size_t index) {
    {
      Folder& folder = folders[index];
      struct stat st {};
      if (::stat(folder.path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
      folder.ignored = IgnoredNamesIn(folder.path);
      bool watched = false;
      if (inotify_fd >= 0) {
        const std::uint32_t mask = folder.given ? kWatchMask : kWatchMask | IN_DONT_FOLLOW;
        const int wd = options.add_watch(inotify_fd, folder.path.c_str(), mask);
        if (wd >= 0) {
          folder.wd = wd;
          folder.present = true;
          watched = true;
        } else if (errno == ENOENT || errno == ENOTDIR) {
          return false;  // gone again: look later
        } else if (errno != ENOSPC && errno != ENOMEM) {
          Say(LivePreviewError::CannotWatchFolder(folder.path, std::strerror(errno)));
        } else if (!noticed) {
          noticed = true;
          Say(LivePreviewError::WatchLimitReached(folder.path));
        }
      }
      if (!watched) {
        folder.polled = true;
        polling = true;
        folder.present = true;
        folder.listing = List(folder);
      }
    }
    // After the watch, so a subfolder made meanwhile is seen one way or the
    // other. `folders` grows below: no reference into it is held.
    if (folders[index].tree) {
      const std::string path = folders[index].path;
      for (const std::string& name : SubfoldersOf(folders[index])) AddSubfolder(path + "/" + name);
    }
    return true;
  }

  // Watches `path`, a subfolder of a tree, with its own subfolders.
  void AddSubfolder(const std::string& path) {
    if (const std::optional<std::size_t> at = Find(path)) {
      // One of the options' folders (the project's folder) lies in the
      // tree: it is watched with its subfolders from now on, as the tree is.
      if (folders[*at].tree || !folders[*at].present) return;
      folders[*at].tree = true;
      for (const std::string& name : SubfoldersOf(folders[*at])) AddSubfolder(path + "/" + name);
      return;
    }
    Folder folder;
    folder.path = path;
    folder.tree = true;
    folders.push_back(std::move(folder));
    if (!TryWatch(folders.size() - 1)) {
      // Gone already. Only its own entry is taken back: anything TryWatch
      // added lies under it and went with it (its removal is seen).
      const std::optional<std::size_t> at = Find(path);
      if (at) folders.erase(folders.begin() + static_cast<std::ptrdiff_t>(*at));
    }
  }

  // Lets go of the subfolder `path` and everything under it (it was removed
  // or moved away); the options' own folders stay, looked for again.
  void DropSubfolders(const std::string& path) {
    const std::string below = path + "/";
    std::vector<int> watches;
    for (Folder& folder : folders) {
      if (folder.path != path && !folder.path.starts_with(below)) continue;
      if (folder.given) {
        watches.push_back(folder.wd);
        folder.wd = -1;
        folder.polled = false;
        folder.present = false;
        folder.listing.clear();
        continue;
      }
      watches.push_back(folder.wd);
      folder.wd = -1;
      folder.path.clear();  // marks it to go
    }
    folders.erase(std::remove_if(folders.begin(), folders.end(),
                                 [](const Folder& f) { return f.path.empty(); }),
                  folders.end());
    for (const int wd : watches) LetGoOfWatch(wd);
  }

  // After events were lost: every tree is listed again, subfolders gone
  // are let go and new ones watched.
  void Resync() {
    std::vector<std::string> gone;
    for (const Folder& folder : folders) {
      struct stat st {};
      if (!folder.given &&
          (::lstat(folder.path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
        gone.push_back(folder.path);
    }
    for (const std::string& path : gone) DropSubfolders(path);
    for (std::size_t i = 0; i < folders.size(); ++i) {
      if (!folders[i].tree || !folders[i].present) continue;
      const std::string path = folders[i].path;
      for (const std::string& name : SubfoldersOf(folders[i])) AddSubfolder(path + "/" + name);
    }
  }

  // Reads the pending inotify events; true when one of them is a change.
  bool ReadEvents() {
    bool change = false;
    bool lost = false;
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
      const ssize_t got = ::read(inotify_fd, buffer, sizeof buffer);
      if (got <= 0) break;  // EAGAIN: all read
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if (event->mask & IN_Q_OVERFLOW) {  // events were lost: assume the worst
          change = true;
          lost = true;
          continue;
        }
        change |= Take(*event);
      }
    }
    if (lost) Resync();
    return change;
  }

  // Takes one event; true when it is a change.
  bool Take(const inotify_event& event) {
    // The folders the event is about (one, unless a folder was reached two
    // ways), as copies: taking the event changes `folders`.
    struct About {
      std::string path;
      bool tree;
    };
    std::vector<About> about;
    for (const Folder& folder : folders)
      if (folder.wd == event.wd) about.push_back({folder.path, folder.tree});
    if (about.empty()) return false;  // a watch let go of, whose last events come in

    if (event.mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
      // The folder went away (or was renamed: its watch would follow it
      // elsewhere). One of the options' is looked for at its path again
      // from now on; a subfolder is let go, with the folders under it.
      if (!(event.mask & IN_IGNORED)) ::inotify_rm_watch(inotify_fd, event.wd);
      for (Folder& folder : folders)
        if (folder.wd == event.wd) folder.wd = -1;
      for (const About& folder : about) DropSubfolders(folder.path);
      return true;
    }

    const std::string_view name = event.len > 0 ? event.name : "";
    if (name.empty()) return true;
    const bool is_folder = (event.mask & IN_ISDIR) != 0;
    bool counts = false;
    for (const About& folder : about) {
      const std::optional<std::size_t> own = Find(folder.path);
      if (!own || !Counts(folders[*own], name, is_folder)) continue;
      counts = true;
      if (!folder.tree || !is_folder) continue;
      const std::string path = folder.path + "/" + std::string(name);
      // A folder moved within the tree is let go at its old name before it
      // is watched at its new one: inotify would give it its old watch back.
      if (event.mask & (IN_DELETE | IN_MOVED_FROM)) DropSubfolders(path);
      if (event.mask & (IN_CREATE | IN_MOVED_TO)) AddSubfolder(path);
    }
    return counts;
  }

  // Lists the folders without a watch and looks for missing ones; true when
  // anything changed.
  bool PollFolders() {
    bool change = false;
    std::vector<std::string> gone, added;
    // `folders` grows while the missing ones are looked for: by index.
    const std::size_t count = folders.size();
    for (std::size_t i = 0; i < count && i < folders.size(); ++i) {
      if (!folders[i].present) {
        if (folders[i].given) change |= TryWatch(i);
        continue;
      }
      if (!folders[i].polled) continue;
      Folder& folder = folders[i];
      Listing now = List(folder);
      if (now == folder.listing) continue;
      change = true;
      if (folder.tree) {
        // Subfolders that went or came (or were replaced by another).
        for (const auto& [name, state] : folder.listing) {
          if (!S_ISDIR(state.mode)) continue;
          const auto there = now.find(name);
          if (there == now.end() || there->second.inode != state.inode)
            gone.push_back(folder.path + "/" + name);
        }
        for (const auto& [name, state] : now) {
          if (!S_ISDIR(state.mode)) continue;
          const auto was = folder.listing.find(name);
          if (was == folder.listing.end() || was->second.inode != state.inode)
            added.push_back(folder.path + "/" + name);
        }
      }
      folder.listing = std::move(now);
    }
    for (const std::string& path : gone) DropSubfolders(path);
    for (const std::string& path : added) AddSubfolder(path);
    return change;
  }

  bool NeedsPolling() const {
    return std::any_of(folders.begin(), folders.end(),
                       [](const Folder& f) { return f.polled || !f.present; });
  }

  void Run() {
    std::optional<Clock::time_point> first;  // of the burst not yet fired
    Clock::time_point last;
    Clock::time_point next_poll = Clock::now() + options.poll_interval;
    while (!stop) {
      const Clock::time_point now = Clock::now();
      Clock::time_point until = now + std::chrono::hours(1);
      if (first) until = std::min(last + options.quiet_time, *first + options.longest_wait);
      if (NeedsPolling()) until = std::min(until, next_poll);
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();

      pollfd fds[2] = {{wake_fd, POLLIN, 0}, {inotify_fd, POLLIN, 0}};
      const int ready = ::poll(fds, inotify_fd >= 0 ? 2 : 1, static_cast<int>(std::max<long long>(wait, 0)));
      if (stop) break;
      bool change = false;
      if (ready > 0 && (fds[0].revents & POLLIN)) {
        std::uint64_t count;
        [[maybe_unused]] const ssize_t got = ::read(wake_fd, &count, sizeof count);
        change |= triggered.exchange(false);
      }
      if (ready > 0 && inotify_fd >= 0 && (fds[1].revents & POLLIN)) change |= ReadEvents();
      if (NeedsPolling() && Clock::now() >= next_poll) {
        change |= PollFolders();
        next_poll = Clock::now() + options.poll_interval;
      }
      if (change) {
        last = Clock::now();
        if (!first) first = last;
      }
      if (first && (Clock::now() >= last + options.quiet_time ||
                    Clock::now() >= *first + options.longest_wait)) {
        first.reset();
        changed();
      }
    }
  }
};

ErrorOr<std::unique_ptr<FolderWatcher>> FolderWatcher::Start(FolderWatchOptions options,
                                                             Changed changed, Notice notice) {
  auto impl = std::make_unique<Impl>();
  if (!options.add_watch)
    options.add_watch = [](int fd, const char* path, std::uint32_t mask) {
      return ::inotify_add_watch(fd, path, mask);
    };
  impl->options = std::move(options);
  impl->changed = std::move(changed);
  impl->notice = std::move(notice);
  impl->wake_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (impl->wake_fd < 0)
    return LivePreviewError::CannotWatch(std::strerror(errno));
  impl->inotify_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (impl->inotify_fd < 0) {
    impl->noticed = true;
    impl->Say(LivePreviewError::NoFolderWatches(std::strerror(errno)));
  }
  for (const std::string& folder : impl->options.ignored)
    impl->ignored.emplace_back(ParentOf(folder), BaseNameOf(folder));
  // The trees first, so a folder given in both lists is one.
  std::vector<std::pair<std::string, bool>> given;
  for (const std::string& path : impl->options.folderTrees) given.emplace_back(path, true);
  for (const std::string& path : impl->options.folders) given.emplace_back(path, false);
  std::vector<Impl::Folder> folders;
  for (const auto& entry : given) {
    const std::string& path = entry.first;
    // The same folder given twice (the project file in the input folder),
    // perhaps spelled two ways: one watch.
    const std::optional<Identity> identity = IdentityOf(path);
    if (std::any_of(folders.begin(), folders.end(), [&](const Impl::Folder& f) {
          return f.path == path || (identity && IdentityOf(f.path) == identity);
        }))
      continue;
    Impl::Folder folder;
    folder.path = path;
    folder.given = true;
    folder.tree = entry.second;
    folders.push_back(std::move(folder));
  }
  impl->folders = std::move(folders);
  const std::size_t count = impl->folders.size();
  for (std::size_t i = 0; i < count; ++i) impl->TryWatch(i);
  Impl* raw = impl.get();
  impl->thread = std::thread([raw] { raw->Run(); });
  return std::unique_ptr<FolderWatcher>(new FolderWatcher(std::move(impl)));
}

FolderWatcher::FolderWatcher(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

FolderWatcher::~FolderWatcher() {
  impl_->stop = true;
  impl_->Wake();
  impl_->thread.join();
}

void FolderWatcher::Trigger() {
  impl_->triggered = true;
  impl_->Wake();
}

bool FolderWatcher::polling() const { return impl_->polling; }

}  // namespace bm
