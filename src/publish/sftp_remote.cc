/*
 * Implements Remote over SFTP with libssh. The first call that needs the server connects, checks
 * the server's key against known_hosts and logs in; every later call reuses that connection. List,
 * Look, Read, Write, Rename and Remove each become SFTP requests on paths under the destination's
 * folder. FailSftp turns a failed request into a RemoteError; a failed connect or a lost
 * connection is kept in broken_, so every later call fails the same way without trying again. Each
 * request is preceded by StartCall, and reads and writes move at most pieceBytes per request.
 */
#include "publish/sftp_remote.h"

#include <fcntl.h>
#include <libssh/libssh.h>
#include <libssh/sftp.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "workspace/keyring.h"
#include "workspace/path.h"

namespace bm {
namespace {

// SFTP version 3 leaves these out; servers of later versions send them.
constexpr int kFxNoSpaceOnFilesystem = 14;
// Only FailSftp compares against these two codes, and either one becomes kDiskFull.
constexpr int kFxQuotaExceeded = 15;

// What one SFTP read or write asks for: every server takes 32 KiB.
constexpr std::size_t kPieceBytes = 32 * 1024;
// OpenSSH's server takes SFTP messages of up to 256 KiB, and from 8.6 on
// tells its limits (limits@openssh.com): 255 KiB a read or write. libssh
// 0.10 cannot ask for them, so an OpenSSH server that offers to tell them
// is taken to have these.
constexpr std::size_t kOpenSshPieceBytes = 255 * 1024;

// A listing takes a request for about this many names (OpenSSH's server
// answers with up to 100 at a time), and one more for each folder.
constexpr std::size_t kNamesPerListingRequest = 100;

// Falls back to "unknown error" when libssh gives null or empty text, so reasons built here are
// never blank.
std::string ErrorText(ssh_session session) {
  const char* text = ssh_get_error(session);
  return text && *text ? text : "unknown error";
}

// The key's SHA256 fingerprint as OpenSSH prints it.
std::string Fingerprint(ssh_key key) {
  // An empty result means the hash or its text could not be made; CheckHostKey treats that as a
  // failure. The raw hash is freed as soon as it is formatted, and the text is freed after it is
  // copied.
  unsigned char* hash = nullptr;
  size_t length = 0;
  if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) != 0) return {};
  char* text = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, length);
  ssh_clean_pubkey_hash(&hash);
  if (!text) return {};
  std::string fingerprint = text;
  ssh_string_free_char(text);
  return fingerprint;
}

// These deleters close or free the libssh handles on every early return; Write releases its handle
// to call sftp_close itself, so it can check the result.
struct SftpFileCloser {
  void operator()(sftp_file file) const { sftp_close(file); }
};
using SftpFile = std::unique_ptr<sftp_file_struct, SftpFileCloser>;

struct SftpAttributesFree {
  void operator()(sftp_attributes attributes) const { sftp_attributes_free(attributes); }
};
using SftpAttributes = std::unique_ptr<sftp_attributes_struct, SftpAttributesFree>;

struct SftpDirCloser {
  void operator()(sftp_dir dir) const { sftp_closedir(dir); }
};
using SftpDir = std::unique_ptr<sftp_dir_struct, SftpDirCloser>;

// A file's modification time as the server gives it, as finely as it does.
std::int64_t TimeOf(const sftp_attributes_struct& attributes) {
  // Prefers the 64-bit time and uses the 32-bit one only when the 64-bit one is 0.
  return static_cast<std::int64_t>(attributes.mtime64 ? attributes.mtime64 : attributes.mtime);
}

}  // namespace

// Owns the libssh session and its SFTP session. Either one may be null when ConnectOnce stops
// partway, and the SFTP side is freed before the session it runs on.
struct SftpRemote::Connection {
  ~Connection() {
    if (sftp) sftp_free(sftp);
    if (session) {
      if (ssh_is_connected(session)) ssh_disconnect(session);
      ssh_free(session);
    }
  }

  ssh_session session = nullptr;
  sftp_session sftp = nullptr;
  /// The most one read or write asks for of this server.
  std::size_t pieceBytes = kPieceBytes;
};

SftpRemote::SftpRemote(Destination destination, SftpOptions options)
    : destination_(std::move(destination)), options_(std::move(options)) {}

SftpRemote::~SftpRemote() = default;

// An empty destination path means the server's root.
std::string SftpRemote::Folder() const {
  return destination_.path.empty() ? "/" : destination_.path;
}

// Every name the publisher passes ("img/a.png") is resolved against Folder here, so all requests
// stay under it.
std::string SftpRemote::PathOf(const std::string& name) const { return JoinPath(Folder(), name); }

// Always returns false, so callers can write `return Fail(...)`; err may be null.
bool SftpRemote::Fail(RemoteErrorKind kind, std::string reason, const std::string& path,
                      RemoteError* err) const {
  if (err) *err = {kind, destination_.host, std::move(reason), path};
  return false;
}

// Needs a live connection_, because it is reached only through FailSftp after Connect succeeded.
// It checks the session, then the SFTP channel. When the connection is gone, the error is stored
// in broken_ as well, so Connect refuses every later call.
bool SftpRemote::Lost(const std::string& path, RemoteError* err) {
  const ssh_session session = connection_->session;
  const bool lost = !ssh_is_connected(session) ||
                    (ssh_get_status(session) & (SSH_CLOSED | SSH_CLOSED_ERROR)) != 0 ||
                    !ssh_channel_is_open(connection_->sftp->channel) ||
                    ssh_channel_is_eof(connection_->sftp->channel);
  if (!lost) return false;
  broken_ = RemoteError{RemoteErrorKind::kConnectionLost, destination_.host,
                        ErrorText(session), path};
  if (err) *err = *broken_;
  return true;
}

// Called right before each SFTP request in this file, so FailSftp's SSH_FX_OK case can tell that
// no reply came at all.
void SftpRemote::StartCall() {
  // A failure that reaches no reply leaves the last reply's status behind.
  connection_->sftp->errnum = SSH_FX_OK;
}

// A dead connection is checked before the status code, because after a drop the code may be stale
// or meaningless. Only the connection-loss codes and "no reply" set broken_; every other failure
// stays limited to this call.
bool SftpRemote::FailSftp(const std::string& path, RemoteError* err) {
  if (Lost(path, err)) return false;
  const int code = sftp_get_error(connection_->sftp);
  switch (code) {
    case SSH_FX_NO_SUCH_FILE:
    case SSH_FX_NO_SUCH_PATH:
      return Fail(RemoteErrorKind::kNotFound, "No such file or directory", path, err);
    case SSH_FX_PERMISSION_DENIED:
    case SSH_FX_WRITE_PROTECT:
      return Fail(RemoteErrorKind::kPermissionDenied, "Permission denied", path, err);
    case SSH_FX_FILE_ALREADY_EXISTS:
      return Fail(RemoteErrorKind::kExists, "File exists", path, err);
    case kFxNoSpaceOnFilesystem:
    case kFxQuotaExceeded:
      return Fail(RemoteErrorKind::kDiskFull, "No space left on the server", path, err);
    case SSH_FX_NO_CONNECTION:
    case SSH_FX_CONNECTION_LOST:
      broken_ = RemoteError{RemoteErrorKind::kConnectionLost, destination_.host,
                            ErrorText(connection_->session), path};
      if (err) *err = *broken_;
      return false;
    case SSH_FX_OK:
      // No reply came: the server took longer than it may.
      broken_ = RemoteError{RemoteErrorKind::kConnectionLost, destination_.host,
                            "no answer from the server: " + ErrorText(connection_->session),
                            path};
      if (err) *err = *broken_;
      return false;
    default:
      break;
  }
  // OpenSSH's server says only "Failure" when its disk is full; the file
  // system's free space says whether that was why.
  if (code == SSH_FX_FAILURE &&
      sftp_extension_supported(connection_->sftp, "statvfs@openssh.com", "2")) {
    // This request runs only after a bare SSH_FX_FAILURE, and only if the server offers the
    // extension; any failure here leaves the error as kOther.
    sftp_statvfs_t space = sftp_statvfs(connection_->sftp, Folder().c_str());
    if (space) {
      // Full means no blocks are free to this user, or the server counts inodes and none are free
      // to this user.
      const bool full = space->f_bavail == 0 || (space->f_files != 0 && space->f_favail == 0);
      sftp_statvfs_free(space);
      if (full) return Fail(RemoteErrorKind::kDiskFull, "No space left on the server", path, err);
    }
  }
  // Every unmapped code ends here as kOther with libssh's text.
  return Fail(RemoteErrorKind::kOther, ErrorText(connection_->session), path, err);
}

// ConnectOnce runs at most once for each SftpRemote. Its error, or a later connection loss, stays
// in broken_ and is handed to every call after it, so nothing ever reconnects.
bool SftpRemote::Connect(RemoteError* err) {
  if (!broken_ && !connection_) {
    // Once: a second try would wait as long again, or ask again for a
    // password or a key.
    RemoteError error;
    if (!ConnectOnce(&error)) broken_ = error;
  }
  if (broken_) {
    if (err) *err = *broken_;
    return false;
  }
  return true;
}

// Builds the connection in a local, which keeps connection_ null if the TCP connect fails. It
// moves the connection into connection_ before CheckHostKey and Authenticate, which read it, and
// resets it again if either one fails.
bool SftpRemote::ConnectOnce(RemoteError* err) {
  auto connection = std::make_unique<Connection>();
  ssh_session session = connection->session = ssh_new();
  if (!session) return Fail(RemoteErrorKind::kOther, "out of memory", {}, err);

  // The host first, so that the configuration's "Host" sections match it;
  // then the configuration; then what the destination says, over it.
  const bool no = false;
  // A timeout of 0 or below becomes 1 second.
  const long timeout = std::max(1, options_.timeoutSeconds);
  // Config processing at ssh_connect is switched off; the file is parsed explicitly below, after
  // the SSH folder is set, so the destination's own settings can then override it.
  bool set = ssh_options_set(session, SSH_OPTIONS_HOST, destination_.host.c_str()) == 0 &&
             ssh_options_set(session, SSH_OPTIONS_PROCESS_CONFIG, &no) == 0;
  if (set && !options_.sshDir.empty())
    set = ssh_options_set(session, SSH_OPTIONS_SSH_DIR, options_.sshDir.c_str()) == 0;
  if (!set) return Fail(RemoteErrorKind::kCannotConnect, ErrorText(session), {}, err);
  // A null name makes libssh read its default configuration file.
  if (ssh_options_parse_config(session, options_.configFile.empty()
                                            ? nullptr
                                            : options_.configFile.c_str()) != 0)
    return Fail(RemoteErrorKind::kCannotConnect,
                "the SSH configuration could not be read: " + ErrorText(session), {}, err);
  // The user and the port replace the configuration's values only when the destination gives them;
  // port 0 keeps the configuration's port or the default.
  if (!destination_.user.empty())
    set = ssh_options_set(session, SSH_OPTIONS_USER, destination_.user.c_str()) == 0;
  if (set && destination_.port != 0)
    set = ssh_options_set(session, SSH_OPTIONS_PORT, &destination_.port) == 0;
  if (set && !options_.knownHostsFile.empty())
    set = ssh_options_set(session, SSH_OPTIONS_KNOWNHOSTS, options_.knownHostsFile.c_str()) == 0;
  if (set && !options_.globalKnownHostsFile.empty())
    set = ssh_options_set(session, SSH_OPTIONS_GLOBAL_KNOWNHOSTS,
                          options_.globalKnownHostsFile.c_str()) == 0;
  if (set) set = ssh_options_set(session, SSH_OPTIONS_TIMEOUT, &timeout) == 0;
  // Each SFTP request waits for its reply: no holding small packets back.
  const int yes = 1;
  if (set) set = ssh_options_set(session, SSH_OPTIONS_NODELAY, &yes) == 0;
  if (!set) return Fail(RemoteErrorKind::kCannotConnect, ErrorText(session), {}, err);

  if (ssh_connect(session) != SSH_OK)
    return Fail(RemoteErrorKind::kCannotConnect, ErrorText(session), {}, err);
  // A line that goes dead without a word is noticed: libssh's own wait for
  // a reply would otherwise start again for as long as the socket lives.
  const int fd = ssh_get_fd(session);
  if (fd >= 0) {
    // Keepalive probes start after min(timeout, 60) seconds of silence, then go 5 s apart, 3 of
    // them. With timeout 30, a silent peer is dropped after about 30+15 = 45 s. Unacknowledged
    // data drops the link after timeout×1000 ms. Failures of setsockopt are ignored and leave the
    // system's defaults.
    const int on = 1, idle = static_cast<int>(std::min<long>(timeout, 60)), interval = 5, count = 3;
    const unsigned int unacknowledged = static_cast<unsigned int>(timeout) * 1000;
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
    setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &unacknowledged, sizeof unacknowledged);
  }
  // Must come before CheckHostKey and Authenticate, which both reach the session through
  // connection_.
  connection_ = std::move(connection);
  if (!CheckHostKey(err) || !Authenticate(err)) {
    connection_.reset();
    return false;
  }

  // The SFTP subsystem is opened only after login; the error text is read before reset frees the
  // session.
  connection_->sftp = sftp_new(session);
  if (!connection_->sftp || sftp_init(connection_->sftp) != SSH_OK) {
    const std::string reason = "the server offers no SFTP: " + ErrorText(session);
    connection_.reset();
    return Fail(RemoteErrorKind::kCannotConnect, reason, {}, err);
  }
  // A file of 766 KB goes up in 4 writes instead of 24, each waiting for
  // its answer.
  if (ssh_get_openssh_version(session) != 0 &&
      sftp_extension_supported(connection_->sftp, "limits@openssh.com", "1"))
    connection_->pieceBytes = kOpenSshPieceBytes;
  return true;
}

// The fingerprint is taken first so both the "changed" and the "unknown" messages can show it.
bool SftpRemote::CheckHostKey(RemoteError* err) {
  ssh_session session = connection_->session;
  ssh_key key = nullptr;
  if (ssh_get_server_publickey(session, &key) != SSH_OK)
    return Fail(RemoteErrorKind::kCannotConnect, ErrorText(session), {}, err);
  const std::string fingerprint = Fingerprint(key);
  ssh_key_free(key);
  if (fingerprint.empty())
    return Fail(RemoteErrorKind::kOther, "the server's key could not be read", {}, err);

  // Names the host as known_hosts writes it: bare on port 22, "[host]:2222" on any other port.
  unsigned int port = 22;
  ssh_options_get_port(session, &port);
  const std::string host =
      port == 22 ? destination_.host : "[" + destination_.host + "]:" + std::to_string(port);
  // OTHER means known_hosts holds a key of another type for this host, which is treated like a
  // changed key.
  switch (ssh_session_is_known_server(session)) {
    case SSH_KNOWN_HOSTS_OK:
      return true;
    case SSH_KNOWN_HOSTS_CHANGED:
    case SSH_KNOWN_HOSTS_OTHER:
      return Fail(RemoteErrorKind::kHostKeyChanged,
                  "the server's key is " + fingerprint + ", not the one known_hosts holds for " +
                      host + ": the server may be another pretending to be it, or its key was "
                      "changed; if that was meant, remove the old key from known_hosts",
                  {}, err);
    case SSH_KNOWN_HOSTS_NOT_FOUND:
    case SSH_KNOWN_HOSTS_UNKNOWN:
      // A new key is trusted only when the caller gives trustNewKey and it returns true; only then
      // is the key written to known_hosts.
      if (options_.trustNewKey && options_.trustNewKey(host, fingerprint)) {
        if (ssh_session_update_known_hosts(session) != SSH_OK)
          return Fail(RemoteErrorKind::kOther,
                      "the server's key could not be added to known_hosts: " + ErrorText(session),
                      {}, err);
        return true;
      }
      return Fail(RemoteErrorKind::kHostKeyUnknown,
                  "the server's key " + fingerprint + " is not in known_hosts for " + host +
                      "; check it with the server's administrator, then connect once with ssh "
                      "to add it",
                  {}, err);
    // Falls through to the generic known_hosts failure below.
    case SSH_KNOWN_HOSTS_ERROR:
      break;
  }
  return Fail(RemoteErrorKind::kOther, "known_hosts could not be read: " + ErrorText(session), {},
              err);
}

// Tries "none", then public keys, then passwords, stopping at the first success. SSH_AUTH_ERROR is
// treated as a lost connection; a denial or a partial success moves on to the next method.
bool SftpRemote::Authenticate(RemoteError* err) {
  ssh_session session = connection_->session;
  int result = ssh_userauth_none(session, nullptr);
  if (result == SSH_AUTH_SUCCESS) return true;
  if (result == SSH_AUTH_ERROR)
    return Fail(RemoteErrorKind::kConnectionLost, ErrorText(session), {}, err);
  // The server tells which methods it accepts only after a "none" attempt, which is why that
  // attempt comes first.
  const int methods = ssh_userauth_list(session, nullptr);
  if (methods & SSH_AUTH_METHOD_PUBLICKEY) {
    // The agent's keys (when SSH_AUTH_SOCK names one), then the key files.
    result = ssh_userauth_publickey_auto(session, nullptr, nullptr);
    if (result == SSH_AUTH_SUCCESS) return true;
    if (result == SSH_AUTH_ERROR)
      return Fail(RemoteErrorKind::kConnectionLost, ErrorText(session), {}, err);
  }
  if (methods & SSH_AUTH_METHOD_PASSWORD)
    for (const PasswordSource* source : {&options_.storedPassword, &options_.password}) {
      if (!*source) continue;
      std::optional<std::string> password = (*source)(destination_);
      if (!password) continue;
      result = ssh_userauth_password(session, nullptr, password->c_str());
      WipePassword(*password);
      if (result == SSH_AUTH_SUCCESS) return true;
      if (result == SSH_AUTH_ERROR)
        return Fail(RemoteErrorKind::kConnectionLost, ErrorText(session), {}, err);
    }
  // Builds the reason from what the server offered, e.g. "a key or a password".
  std::string offered;
  if (methods & SSH_AUTH_METHOD_PUBLICKEY) offered = "a key";
  if (methods & SSH_AUTH_METHOD_PASSWORD) offered += offered.empty() ? "a password" : " or a password";
  return Fail(RemoteErrorKind::kAuthenticationFailed,
              offered.empty() ? "the server takes no way of logging in that this program has"
                              : "the server accepted neither the SSH agent's keys, the key files "
                                "nor a password (it takes " + offered + ")",
              {}, err);
}

// Lists depth first. Subfolder names are collected and listed only after this folder's handle is
// closed, so one folder handle is open at a time. The prefix makes names relative to the site, so
// "img/" plus "a.png" gives "img/a.png". Links and special files are never listed.
bool SftpRemote::ListFolder(const std::string& path, const std::string& prefix,
                            std::vector<RemoteFile>* files, RemoteError* err) {
  StartCall();
  SftpDir dir(sftp_opendir(connection_->sftp, path.c_str()));
  if (!dir) return FailSftp(path, err);
  std::vector<std::string> folders;
  for (;;) {
    StartCall();
    SftpAttributes entry(sftp_readdir(connection_->sftp, dir.get()));
    if (!entry) {
      // A null entry means either the end of the folder or a failed read, and sftp_dir_eof tells
      // which.
      if (sftp_dir_eof(dir.get())) break;
      return FailSftp(path, err);
    }
    const std::string name = entry->name ? entry->name : "";
    if (name.empty() || name == "." || name == "..") continue;
    // Links are the server owner's, never followed.
    if (entry->type == SSH_FILEXFER_TYPE_DIRECTORY)
      folders.push_back(name);
    else if (entry->type == SSH_FILEXFER_TYPE_REGULAR)
      files->push_back({prefix + name, entry->size, TimeOf(*entry)});
  }
  dir.reset();
  for (const std::string& folder : folders)
    if (!ListFolder(JoinPath(path, folder), prefix + folder + "/", files, err)) return false;
  return true;
}

// A site folder that does not exist yet lists as empty and counts as success; a path that is not a
// folder fails. On any failure, files is cleared so no partial listing escapes. listed_ keeps the
// count for Look.
bool SftpRemote::List(std::vector<RemoteFile>* files, RemoteError* err) {
  files->clear();
  if (!Connect(err)) return false;
  const std::string folder = Folder();
  StartCall();
  SftpAttributes attributes(sftp_stat(connection_->sftp, folder.c_str()));
  if (!attributes) {
    RemoteError error;
    // Read into a local error, so a "not found" is not passed on to the caller.
    FailSftp(folder, &error);
    if (error.kind == RemoteErrorKind::kNotFound) return true;
    if (err) *err = error;
    return false;
  }
  if (attributes->type != SSH_FILEXFER_TYPE_DIRECTORY)
    return Fail(RemoteErrorKind::kOther, "Not a directory", folder, err);
  if (ListFolder(folder, "", files, err)) {
    listed_ = files->size();
    return true;
  }
  files->clear();
  return false;
}

bool SftpRemote::Look(const std::vector<std::string>& names, std::vector<RemoteFile>* files,
                      RemoteError* err) {
  // Asks one lstat per name only while the names are at most listed_/100. With 1000 files listed,
  // up to 10 names are looked at one by one; more names, or no earlier List (listed_ 0), fall back
  // to a whole listing.
  if (names.size() > listed_ / kNamesPerListingRequest) return Remote::Look(names, files, err);
  files->clear();
  if (!Connect(err)) return false;
  for (const std::string& name : names) {
    const std::string path = PathOf(name);
    StartCall();
    // lstat rather than stat, so a link at the name counts as no file, matching ListFolder; names
    // that are missing are skipped.
    SftpAttributes attributes(sftp_lstat(connection_->sftp, path.c_str()));
    if (!attributes) {
      RemoteError error;
      FailSftp(path, &error);
      if (error.kind == RemoteErrorKind::kNotFound) continue;
      if (err) *err = error;
      files->clear();
      return false;
    }
    if (attributes->type == SSH_FILEXFER_TYPE_REGULAR)
      files->push_back({name, attributes->size, TimeOf(*attributes)});
  }
  return true;
}

// Grows the buffer one piece per request until the server returns 0 bytes; on an error, the buffer
// is emptied before returning.
bool SftpRemote::Read(const std::string& name, std::string* bytes, RemoteError* err) {
  bytes->clear();
  if (!Connect(err)) return false;
  const std::string path = PathOf(name);
  StartCall();
  SftpFile file(sftp_open(connection_->sftp, path.c_str(), O_RDONLY, 0));
  if (!file) return FailSftp(path, err);
  const std::size_t piece = connection_->pieceBytes;
  for (;;) {
    const std::size_t had = bytes->size();
    bytes->resize(had + piece);
    StartCall();
    const ssize_t read = sftp_read(file.get(), bytes->data() + had, piece);
    if (read < 0) {
      bytes->clear();
      return FailSftp(path, err);
    }
    // Shrinks the buffer back to what actually arrived, so a 5-byte file ends at 5 bytes, not at a
    // whole piece.
    bytes->resize(had + static_cast<std::size_t>(read));
    if (read == 0) break;
  }
  return true;
}

// Makes missing parents by recursion when mkdir says the path does not exist. The final stat
// accepts a folder that is already there. Otherwise, errnum is set back to the mkdir's code, so
// the error reported is the mkdir's and not the stat's.
bool SftpRemote::MakeFolder(const std::string& folder, RemoteError* err) {
  StartCall();
  if (sftp_mkdir(connection_->sftp, folder.c_str(), 0755) == 0) return true;
  int code = sftp_get_error(connection_->sftp);
  const std::string parent = FolderOf(folder);
  // The checks on parent stop the recursion once FolderOf gives nothing new.
  if ((code == SSH_FX_NO_SUCH_FILE || code == SSH_FX_NO_SUCH_PATH) && !parent.empty() &&
      parent != folder) {
    if (!MakeFolder(parent, err)) return false;
    StartCall();
    if (sftp_mkdir(connection_->sftp, folder.c_str(), 0755) == 0) return true;
    code = sftp_get_error(connection_->sftp);
  }
  // Already there (OpenSSH says only "Failure" then)?
  StartCall();
  SftpAttributes attributes(sftp_stat(connection_->sftp, folder.c_str()));
  if (attributes && attributes->type == SSH_FILEXFER_TYPE_DIRECTORY) return true;
  if (attributes) return Fail(RemoteErrorKind::kOther, "Not a directory", folder, err);
  connection_->sftp->errnum = code;
  return FailSftp(folder, err);
}

// Opens with O_TRUNC, so an earlier file of the same name is replaced. Only a "not found" leads to
// making the folders and opening once more.
bool SftpRemote::Write(const std::string& name, const PieceSource& next, RemoteError* err) {
  if (!Connect(err)) return false;
  const std::string path = PathOf(name);
  const int flags = O_WRONLY | O_CREAT | O_TRUNC;
  StartCall();
  SftpFile file(sftp_open(connection_->sftp, path.c_str(), flags, 0644));
  if (!file) {
    RemoteError error;
    FailSftp(path, &error);
    if (error.kind != RemoteErrorKind::kNotFound) {
      if (err) *err = error;
      return false;
    }
    if (!MakeFolder(FolderOf(path), err)) return false;
    StartCall();
    file.reset(sftp_open(connection_->sftp, path.c_str(), flags, 0644));
    if (!file) return FailSftp(path, err);
  }
  // Every write but the last asks for a whole piece: what the caller gives
  // in smaller parts waits in `pending` until one is full.
  const std::size_t limit = connection_->pieceBytes;
  // Loops because the server may accept fewer bytes than asked; a result of 0 or below counts as
  // failure.
  const auto write = [&](std::string_view bytes) {
    while (!bytes.empty()) {
      StartCall();
      const ssize_t written = sftp_write(file.get(), bytes.data(), std::min(bytes.size(), limit));
      if (written <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
  };
  std::string pending;
  for (std::string_view piece = next(); !piece.empty(); piece = next()) {
    // Small pieces are gathered: with 32 KiB requests and 10 KiB pieces, pending grows to 30 KiB.
    // The fourth piece adds 2 KiB, those 32 KiB are sent, and its other 8 KiB are handled below.
    if (!pending.empty() || piece.size() < limit) {
      const std::size_t taken = std::min(piece.size(), limit - pending.size());
      pending.append(piece.substr(0, taken));
      piece.remove_prefix(taken);
      if (pending.size() < limit) continue;
      if (!write(pending)) return FailSftp(path, err);
      pending.clear();
    }
    // The whole requests' worth goes out directly and only the rest waits. A 70 KiB piece with
    // nothing pending sends 64 KiB in two writes and keeps 6 KiB; the 8 KiB above sends nothing
    // and keeps 8 KiB.
    const std::size_t whole = piece.size() - piece.size() % limit;
    if (!write(piece.substr(0, whole))) return FailSftp(path, err);
    pending.assign(piece.substr(whole));
  }
  // Sends the short last part; when nothing is pending, this writes nothing.
  if (!write(pending)) return FailSftp(path, err);
  // The server's answer to closing is the last word on the writes.
  StartCall();
  // Released first so the deleter does not close the handle a second time; a failed close fails
  // the whole Write.
  if (sftp_close(file.release()) != SSH_NO_ERROR) return FailSftp(path, err);
  return true;
}

// A refused rename is reported as kExists only when the target is really there, which lets the
// publisher remove the target and try again. Otherwise the original code is restored and reported
// against the source.
bool SftpRemote::Rename(const std::string& from, const std::string& to, RemoteError* err) {
  if (!Connect(err)) return false;
  const std::string source = PathOf(from), target = PathOf(to);
  StartCall();
  if (sftp_rename(connection_->sftp, source.c_str(), target.c_str()) == 0) return true;
  // SFTP 3 renames over nothing: OpenSSH refuses with a bare "Failure".
  const int code = sftp_get_error(connection_->sftp);
  if (code == SSH_FX_FAILURE || code == SSH_FX_FILE_ALREADY_EXISTS) {
    StartCall();
    SftpAttributes attributes(sftp_lstat(connection_->sftp, target.c_str()));
    if (attributes) return Fail(RemoteErrorKind::kExists, "File exists", target, err);
    connection_->sftp->errnum = code;
  }
  return FailSftp(source, err);
}

// A missing file comes back from FailSftp as kNotFound.
bool SftpRemote::Remove(const std::string& name, RemoteError* err) {
  if (!Connect(err)) return false;
  const std::string path = PathOf(name);
  StartCall();
  return sftp_unlink(connection_->sftp, path.c_str()) == 0 || FailSftp(path, err);
}

}  // namespace bm
