#include "publish/ftp_remote.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>

#include "workspace/keyring.h"

namespace bm {
namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Lower(x) == Lower(y); });
}

bool Contains(std::string_view text, std::string_view words) {
  if (words.size() > text.size()) return false;
  for (std::size_t i = 0; i + words.size() <= text.size(); ++i)
    if (SameLetters(text.substr(i, words.size()), words)) return true;
  return false;
}

// A whole decimal number of at most `most` digits, or nothing.
std::optional<std::uint64_t> Digits(std::string_view text, std::size_t most = 19) {
  if (text.empty() || text.size() > most) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

// Days from 1970-01-01 to the date, in the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// An MLSD time, "YYYYMMDDHHMMSS" and maybe ".sss" (UTC), in seconds since
// 1970; the fraction is not kept.
std::optional<std::int64_t> ParseMlsdTime(std::string_view text) {
  if (const std::size_t dot = text.find('.'); dot != std::string_view::npos) {
    if (!Digits(text.substr(dot + 1), 9)) return std::nullopt;
    text = text.substr(0, dot);
  }
  if (text.size() != 14 || !Digits(text, 14)) return std::nullopt;
  const auto part = [&](std::size_t at, std::size_t count) {
    return static_cast<unsigned>(*Digits(text.substr(at, count)));
  };
  const unsigned year = part(0, 4), month = part(4, 2), day = part(6, 2);
  const unsigned hour = part(8, 2), minute = part(10, 2), second = part(12, 2);
  static constexpr std::array<unsigned, 12> kDays = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1] || hour > 23 || minute > 59 ||
      second > 60)
    return std::nullopt;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (month == 2 && day == 29 && !leap) return std::nullopt;
  // A leap second counts as the second before it, so every time read is
  // one the format can write again.
  return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 +
         std::min(second, 59u);
}

// `name` with every byte but the unreserved ones %-escaped, for a URL's path.
std::string Escaped(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~') {
      escaped += c;
    } else {
      escaped += '%';
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 15];
    }
  }
  return escaped;
}

// Every part of a "/"-separated path escaped, the "/" kept; empty parts left out.
std::string EscapedPath(std::string_view path) {
  std::string escaped;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty()) {
      if (!escaped.empty()) escaped += '/';
      escaped += Escaped(part);
    }
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return escaped;
}

// A name the server can be asked about: one that stays in the site's folder
// and cannot end an FTP command early.
bool UsableName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.back() == '/') return false;
  if (name.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) return false;
  std::string_view rest = name;
  while (true) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string_view::npos) return true;
    rest.remove_prefix(slash + 1);
  }
}

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What the server's refusal says, by its reply's code and words; `otherwise`
// for a 550 whose words say neither.
RemoteErrorKind KindOfRefusal(long code, std::string_view reply, RemoteErrorKind otherwise) {
  if (code == 530 || code == 332) return RemoteErrorKind::kAuthenticationFailed;
  if (code == 552 || code == 452) return RemoteErrorKind::kDiskFull;
  if (code == 421 || code == 426) return RemoteErrorKind::kConnectionLost;
  if (code == 550 || code == 553 || code == 450 || code == 451) {
    for (const std::string_view words : {"no such", "not found", "not exist", "n't exist"})
      if (Contains(reply, words)) return RemoteErrorKind::kNotFound;
    for (const std::string_view words :
         {"permission", "privilege", "denied", "not allowed", "forbidden", "read-only"})
      if (Contains(reply, words)) return RemoteErrorKind::kPermissionDenied;
    if (Contains(reply, "space") || Contains(reply, "quota")) return RemoteErrorKind::kDiskFull;
    return code == 451 ? RemoteErrorKind::kOther : otherwise;
  }
  return RemoteErrorKind::kOther;
}

}  // namespace

std::optional<MlsdEntry> ParseMlsdLine(std::string_view line) {
  const std::size_t space = line.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  std::string_view facts = line.substr(0, space);
  MlsdEntry entry;
  entry.name = std::string(line.substr(space + 1));
  if (entry.name.empty() || entry.name == "." || entry.name == ".." ||
      entry.name.find_first_of(std::string_view("/\r\n\0", 4)) != std::string::npos)
    return std::nullopt;
  bool typed = false;
  while (!facts.empty()) {
    const std::size_t end = facts.find(';');
    if (end == std::string_view::npos) return std::nullopt;  // each fact ends with ";"
    const std::string_view fact = facts.substr(0, end);
    facts.remove_prefix(end + 1);
    const std::size_t equals = fact.find('=');
    if (equals == std::string_view::npos || equals == 0) return std::nullopt;
    const std::string_view name = fact.substr(0, equals);
    const std::string_view value = fact.substr(equals + 1);
    if (SameLetters(name, "type")) {
      if (typed) return std::nullopt;
      typed = true;
      entry.kind = SameLetters(value, "file")  ? MlsdKind::kFile
                   : SameLetters(value, "dir") ? MlsdKind::kFolder
                                               : MlsdKind::kOther;
    } else if (SameLetters(name, "size")) {
      const std::optional<std::uint64_t> size = Digits(value);
      if (!size) return std::nullopt;
      entry.size = *size;
    } else if (SameLetters(name, "modify")) {
      const std::optional<std::int64_t> time = ParseMlsdTime(value);
      if (!time) return std::nullopt;
      entry.time = *time;
    }
  }
  return entry;
}

std::vector<MlsdEntry> ParseMlsdListing(std::string_view listing) {
  std::vector<MlsdEntry> entries;
  while (!listing.empty()) {
    const std::size_t end = listing.find('\n');
    std::string_view line = listing.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (std::optional<MlsdEntry> entry = ParseMlsdLine(line)) entries.push_back(std::move(*entry));
    if (end == std::string_view::npos) break;
    listing.remove_prefix(end + 1);
  }
  return entries;
}

// The one libcurl handle, kept from call to call so its connection is used
// again, and what its callbacks fill in.
struct FtpRemote::Connection {
  CURL* curl = nullptr;
  std::array<char, CURL_ERROR_SIZE> message{};
  std::vector<std::string> replies;  // the server's reply lines of the call in progress
  bool storedPasswordTaken = false;
  bool passwordAsked = false;
  std::string caFile, caFolder;

  ~Connection() {
    if (curl) curl_easy_cleanup(curl);
  }
};

// One call to the server: what it asks, and where its bytes go or come from.
struct FtpRequest {
  std::string url;
  std::string name;  // the file it is about, for errors
  RemoteErrorKind refused = RemoteErrorKind::kNotFound;  // a bare 550 means this
  const char* command = nullptr;                         // instead of LIST
  std::vector<std::string> after = {};                   // commands after the transfer
  bool noBody = false;
  std::string* received = nullptr;
  const PieceSource* sent = nullptr;
  std::string_view piece = {};
  bool sentAll = false;
};

namespace {

std::size_t Received(char* data, std::size_t size, std::size_t count, void* to) {
  static_cast<std::string*>(to)->append(data, size * count);
  return size * count;
}

std::size_t Sent(char* buffer, std::size_t size, std::size_t count, void* from) {
  auto& request = *static_cast<FtpRequest*>(from);
  while (request.piece.empty() && !request.sentAll) {
    request.piece = (*request.sent)();
    if (request.piece.empty()) request.sentAll = true;
  }
  const std::size_t n = std::min(size * count, request.piece.size());
  if (n == 0) return 0;  // the end of the file (an empty piece has no bytes to copy)
  std::memcpy(buffer, request.piece.data(), n);
  request.piece.remove_prefix(n);
  return n;
}

std::size_t Replied(char* data, std::size_t size, std::size_t count, void* to) {
  std::string line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  static_cast<std::vector<std::string>*>(to)->push_back(std::move(line));
  return size * count;
}

}  // namespace

FtpRemote::FtpRemote(Destination destination, FtpOptions options)
    : destination_(std::move(destination)),
      options_(std::move(options)),
      connection_(std::make_unique<Connection>()) {
  InitCurlOnce();
  std::string host = destination_.host;
  if (host.find(':') != std::string::npos) host = "[" + host + "]";
  // "%2F" makes the folder's path start at the server's root rather than
  // at the folder the login starts in.
  // The user goes in the address rather than beside it, where libcurl
  // would take the missing password for an empty one and not look in the
  // netrc file.
  const std::string user = destination_.user.empty() ? "" : Escaped(destination_.user) + "@";
  base_url_ = "ftp://" + user + host + ":" + std::to_string(destination_.port ? destination_.port : 21) +
              "/%2F" + EscapedPath(destination_.path);
  base_url_ += '/';
  if (const char* file = std::getenv("SSL_CERT_FILE"); file && *file)
    connection_->caFile = file;
  if (const char* folder = std::getenv("SSL_CERT_DIR"); folder && *folder)
    connection_->caFolder = folder;

  CURL* curl = connection_->curl = curl_easy_init();
  if (!curl) return;
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, connection_->message.data());
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, Replied);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &connection_->replies);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(options_.connectSeconds));
  curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(options_.stallSeconds));
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options_.stallSeconds));
  curl_easy_setopt(curl, CURLOPT_FTP_USE_EPSV, 1L);
  curl_easy_setopt(curl, CURLOPT_FTP_SKIP_PASV_IP, 1L);
  if (destination_.kind == DestinationKind::kFtps) {
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
  }
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!connection_->caFile.empty())
    curl_easy_setopt(curl, CURLOPT_CAINFO, connection_->caFile.c_str());
  if (!connection_->caFolder.empty())
    curl_easy_setopt(curl, CURLOPT_CAPATH, connection_->caFolder.c_str());
  curl_easy_setopt(curl, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_OPTIONAL));
  if (!options_.netrcFile.empty())
    curl_easy_setopt(curl, CURLOPT_NETRC_FILE, options_.netrcFile.c_str());
}

FtpRemote::~FtpRemote() = default;

std::string FtpRemote::UrlOf(std::string_view name) const { return base_url_ + EscapedPath(name); }

bool FtpRemote::Refuse(RemoteErrorKind kind, std::string reason, const std::string& name,
                       RemoteError* err) const {
  if (err) *err = {kind, destination_.host, std::move(reason), name};
  return false;
}

bool FtpRemote::UsePassword(const PasswordSource& source) {
  if (!source || !connection_->curl) return false;
  std::optional<std::string> password = source(destination_);
  if (!password) return false;
  curl_easy_setopt(connection_->curl, CURLOPT_PASSWORD, password->c_str());
  WipePassword(*password);
  return true;
}

bool FtpRemote::Perform(FtpRequest& request, RemoteError* err) {
  CURL* curl = connection_->curl;
  if (!curl) return Refuse(RemoteErrorKind::kOther, "libcurl could not start", request.name, err);
  if (!connection_->storedPasswordTaken) {
    // Taken once; libcurl keeps it for the logins to come, and it is kept
    // nowhere else.
    connection_->storedPasswordTaken = true;
    UsePassword(options_.storedPassword);
  }
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.command);
  curl_easy_setopt(curl, CURLOPT_NOBODY, request.noBody ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, request.sent ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_FTP_CREATE_MISSING_DIRS,
                   static_cast<long>(request.sent ? CURLFTP_CREATE_DIR_RETRY : CURLFTP_CREATE_DIR_NONE));
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, Sent);
  curl_easy_setopt(curl, CURLOPT_READDATA, &request);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Received);
  std::string ignored;
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, request.received ? request.received : &ignored);
  curl_slist* after = nullptr;
  for (const std::string& command : request.after) after = curl_slist_append(after, command.c_str());
  curl_easy_setopt(curl, CURLOPT_POSTQUOTE, after);
  connection_->replies.clear();
  connection_->message[0] = '\0';

  const CURLcode code = curl_easy_perform(curl);
  curl_easy_setopt(curl, CURLOPT_POSTQUOTE, nullptr);
  curl_slist_free_all(after);
  if (code == CURLE_OK) return true;
  if (code == CURLE_LOGIN_DENIED && !connection_->passwordAsked) {
    // No password, the netrc file's or the kept one was refused: the
    // user is asked once, and the request made again (a login comes
    // before any transfer, so nothing of it was sent yet).
    connection_->passwordAsked = true;
    if (UsePassword(options_.password)) return Perform(request, err);
  }

  long reply_code = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply_code);
  // The server's last reply, or libcurl's account of what went wrong.
  std::string reply;
  for (auto line = connection_->replies.rbegin(); line != connection_->replies.rend(); ++line)
    if (line->size() >= 4 && Digits(line->substr(0, 3)) && line->starts_with(std::to_string(reply_code))) {
      reply = line->substr(4);
      break;
    }
  std::string message = connection_->message[0] ? connection_->message.data() : curl_easy_strerror(code);
  RemoteErrorKind kind = RemoteErrorKind::kOther;
  switch (code) {
    case CURLE_USE_SSL_FAILED:
      kind = RemoteErrorKind::kCannotConnect;
      message = "the server does not offer TLS (AUTH TLS), and ftps:// never goes on without it";
      break;
    case CURLE_SSL_CONNECT_ERROR:
      // A line that dropped in the middle of the handshake, or a server
      // whose TLS this one cannot speak.
      kind = Contains(message, "SSL_ERROR_SYSCALL") || Contains(message, "reset") ||
                     Contains(message, "unexpected eof")
                 ? RemoteErrorKind::kConnectionLost
                 : RemoteErrorKind::kCannotConnect;
      break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_ENGINE_NOTFOUND:
      kind = RemoteErrorKind::kCannotConnect;
      break;
    case CURLE_OPERATION_TIMEDOUT:
      // No reply at all: the server was never reached.
      kind = reply_code == 0 ? RemoteErrorKind::kCannotConnect : RemoteErrorKind::kConnectionLost;
      break;
    case CURLE_LOGIN_DENIED:
      kind = RemoteErrorKind::kAuthenticationFailed;
      break;
    case CURLE_REMOTE_DISK_FULL:
      kind = RemoteErrorKind::kDiskFull;
      break;
    case CURLE_REMOTE_FILE_NOT_FOUND:
      kind = RemoteErrorKind::kNotFound;
      break;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_FTP_PORT_FAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
      kind = RemoteErrorKind::kConnectionLost;
      break;
    default:
      kind = KindOfRefusal(reply_code, reply, request.refused);
      // A refusal that is the last word of a dropped line.
      if (kind == RemoteErrorKind::kOther && reply_code < 400) kind = RemoteErrorKind::kConnectionLost;
      if (reply_code >= 400 && !reply.empty()) message = std::to_string(reply_code) + " " + reply;
  }
  // A server that will not rename over a file says so to RNTO, once RNFR
  // was taken (350).
  if (!request.after.empty() && request.after.front().starts_with("RNFR ") &&
      reply_code >= 500 && reply_code < 600 && kind != RemoteErrorKind::kPermissionDenied &&
      std::ranges::any_of(connection_->replies,
                          [](const std::string& line) { return line.starts_with("350"); }) &&
      Contains(reply, "exist") && !Contains(reply, "not exist") && !Contains(reply, "n't exist"))
    kind = RemoteErrorKind::kExists;
  return Refuse(kind, std::move(message), request.name, err);
}

bool FtpRemote::List(std::vector<RemoteFile>* files, RemoteError* err) {
  files->clear();
  std::deque<std::string> folders = {""};  // under the site's folder, each ending in "/"
  while (!folders.empty()) {
    const std::string folder = std::move(folders.front());
    folders.pop_front();
    std::string listing;
    FtpRequest request{.url = UrlOf(folder) + (folder.empty() ? "" : "/"), .name = folder,
                       .command = "MLSD", .received = &listing};
    RemoteError error;
    if (!Perform(request, &error)) {
      // A site's folder that is not there yet holds nothing; so does one
      // that went while it was listed.
      if (error.kind == RemoteErrorKind::kNotFound) continue;
      if (err) *err = std::move(error);
      return false;
    }
    for (MlsdEntry& entry : ParseMlsdListing(listing)) {
      if (entry.kind == MlsdKind::kFolder)
        folders.push_back(folder + entry.name + "/");
      else if (entry.kind == MlsdKind::kFile)
        files->push_back({folder + entry.name, entry.size, entry.time});
    }
  }
  return true;
}

bool FtpRemote::Read(const std::string& name, std::string* bytes, RemoteError* err) {
  bytes->clear();
  if (!UsableName(name)) return Refuse(RemoteErrorKind::kOther, "not a file's name", name, err);
  FtpRequest request{.url = UrlOf(name), .name = name, .received = bytes};
  if (Perform(request, err)) return true;
  bytes->clear();
  return false;
}

bool FtpRemote::Write(const std::string& name, const PieceSource& next, RemoteError* err) {
  if (!UsableName(name)) return Refuse(RemoteErrorKind::kOther, "not a file's name", name, err);
  FtpRequest request{.url = UrlOf(name), .name = name,
                  .refused = RemoteErrorKind::kPermissionDenied, .sent = &next};
  return Perform(request, err);
}

bool FtpRemote::Rename(const std::string& from, const std::string& to, RemoteError* err) {
  if (!UsableName(from)) return Refuse(RemoteErrorKind::kOther, "not a file's name", from, err);
  if (!UsableName(to)) return Refuse(RemoteErrorKind::kOther, "not a file's name", to, err);
  FtpRequest request{.url = base_url_, .name = from, .after = {"RNFR " + from, "RNTO " + to},
                  .noBody = true};
  return Perform(request, err);
}

bool FtpRemote::Remove(const std::string& name, RemoteError* err) {
  if (!UsableName(name)) return Refuse(RemoteErrorKind::kOther, "not a file's name", name, err);
  FtpRequest request{.url = base_url_, .name = name, .after = {"DELE " + name}, .noBody = true};
  return Perform(request, err);
}

}  // namespace bm
