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

  bool Counts(const Folder& folder, std::string_view name) const {
    if (IsEditorTemporaryName(name)) return false;
    return std::find(folder.ignored.begin(), folder.ignored.end(), name) == folder.ignored.end();
  }

  Listing List(const Folder& folder) const {
    Listing listing;
    DIR* dir = ::opendir(folder.path.c_str());
    if (dir == nullptr) return listing;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (name == "." || name == ".." || !Counts(folder, name)) continue;
      struct stat st {};
      if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      listing[std::string(name)] = {st.st_mode, st.st_size, st.st_ino,
                                    st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
    }
    ::closedir(dir);
    return listing;
  }

  void Say(LivePreviewError problem) {
    if (notice) notice(problem);
  }

  // Watches `folder` if it is there now; true when it newly is.
  bool TryWatch(Folder& folder) {
    struct stat st {};
    if (::stat(folder.path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    folder.ignored = IgnoredNamesIn(folder.path);
    if (inotify_fd >= 0) {
      const int wd = options.add_watch(inotify_fd, folder.path.c_str(), kWatchMask);
      if (wd >= 0) {
        folder.wd = wd;
        folder.present = true;
        return true;
      }
      if (errno == ENOENT || errno == ENOTDIR) return false;  // gone again: look later
      if (errno != ENOSPC && errno != ENOMEM) {
        Say(LivePreviewError::CannotWatchFolder(folder.path, std::strerror(errno)));
      } else if (!noticed) {
        noticed = true;
        Say(LivePreviewError::WatchLimitReached(folder.path));
      }
    }
    folder.polled = true;
    polling = true;
    folder.present = true;
    folder.listing = List(folder);
    return true;
  }

  // Reads the pending inotify events; true when one of them is a change.
  bool ReadEvents() {
    bool change = false;
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
      const ssize_t got = ::read(inotify_fd, buffer, sizeof buffer);
      if (got <= 0) break;  // EAGAIN: all read
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if (event->mask & IN_Q_OVERFLOW) {  // events were lost: assume the worst
          change = true;
          continue;
        }
        const auto folder = std::find_if(folders.begin(), folders.end(),
                                         [&](const Folder& f) { return f.wd == event->wd; });
        if (folder == folders.end()) continue;
        if (event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
          // The folder went away (or was renamed: its watch would follow
          // it elsewhere). Look for it at its path again from now on.
          if (!(event->mask & IN_IGNORED)) ::inotify_rm_watch(inotify_fd, folder->wd);
          folder->wd = -1;
          folder->present = false;
          change = true;
          continue;
        }
        const std::string_view name = event->len > 0 ? event->name : "";
        if (name.empty() || Counts(*folder, name)) change = true;
      }
    }
    return change;
  }

  // Lists the folders without a watch and looks for missing ones; true when
  // anything changed.
  bool PollFolders() {
    bool change = false;
    for (Folder& folder : folders) {
      if (!folder.present) {
        change |= TryWatch(folder);
        continue;
      }
      if (!folder.polled) continue;
      Listing now = List(folder);
      if (now != folder.listing) {
        folder.listing = std::move(now);
        change = true;
      }
    }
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
  for (const std::string& path : impl->options.folders) {
    // The same folder given twice (the project file in the input folder),
    // perhaps spelled two ways: one watch.
    const std::optional<Identity> identity = IdentityOf(path);
    if (std::any_of(impl->folders.begin(), impl->folders.end(), [&](const Impl::Folder& f) {
          return f.path == path || (identity && IdentityOf(f.path) == identity);
        }))
      continue;
    Impl::Folder folder;
    folder.path = path;
    impl->folders.push_back(std::move(folder));
    impl->TryWatch(impl->folders.back());
  }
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
