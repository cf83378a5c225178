/*
 * Splits a user name out of a server address and joins one back in, takes a typed password out of
 * a QString, holds one password for one destination, builds the question asked about an unknown
 * host key, and formats progress texts for a publish. SplitUser and JoinUser both go through
 * ServerOf first, so a folder destination or an address ParseDestination cannot read comes back
 * unchanged. KeptPassword holds at most one destination and password pair, and Keep wipes the old
 * password through Forget before storing a new one.
 */
#include "ui/publish_login.h"

#include <QUrl>
#include <variant>

#include "publish/destination.h"
#include "report/publish_report.h"
#include "window_services/text_codec.h"
#include "workspace/keyring.h"

namespace bm {
namespace {

// The server `address` names, or nothing for a folder or an address that
// cannot be read.
std::optional<Destination> ServerOf(const QString& address) {
  // ParseDestination returns a variant; get_if gives null when it holds anything other than a
  // Destination, so an unreadable address yields nothing here.
  const auto parsed = ParseDestination(ToText(address));
  const Destination* destination = std::get_if<Destination>(&parsed);
  if (!destination || destination->kind == DestinationKind::kFolder) return std::nullopt;
  return *destination;
}

// `address` (of a server) without its "user@".
QString WithoutUser(const QString& address) {
  // start is the first character after "://" and end is the first "/" after it, or the string's
  // end, so only the host part is searched for a user.
  const qsizetype start = address.indexOf(u"://") + 3;
  qsizetype end = address.indexOf(u'/', start);
  if (end < 0) end = address.size();
  const qsizetype at = address.lastIndexOf(u'@', end - 1);
  // An "@" before start, or none at all (-1), means there is no user to remove.
  if (at < start) return address;
  return address.left(start) + address.mid(at + 1);
}

}  // namespace

AddressAndUser SplitUser(const QString& address) {
  const std::optional<Destination> server = ServerOf(address);
  if (!server) return {address, {}};
  // The address loses its "user@" and the user comes from the parsed destination, converted to a
  // QString.
  return {WithoutUser(address), FromText(server->user)};
}

QString JoinUser(const QString& address, const QString& user) {
  // An empty user or an address that is not a server comes back as it was.
  if (user.isEmpty() || !ServerOf(address)) return address;
  const QString bare = WithoutUser(address);
  const qsizetype start = bare.indexOf(u"://") + 3;
  // The characters a user may hold as they are: all but ":" (a password
  // would follow it), "@", "/", "%" and the like.
  const QString escaped = QString::fromLatin1(QUrl::toPercentEncoding(user, "!$&'()*+,;="));
  return bare.left(start) + escaped + u'@' + bare.mid(start);
}

std::string TakePassword(QString& typed) {
  // The password is copied out as UTF-8, then both the byte buffer and the QString are overwritten
  // with zeros before the string is cleared, so the caller's typed text ends empty.
  QByteArray utf8 = typed.toUtf8();
  std::string password(utf8.constData(), static_cast<std::size_t>(utf8.size()));
  utf8.fill('\0');
  typed.fill(QChar(0));
  typed.clear();
  return password;
}

void KeptPassword::Keep(const std::string& destination, const std::string& password) {
  // Forget runs first so the old password is wiped before it is replaced.
  Forget();
  destination_ = destination;
  password_ = password;
}

std::optional<std::string> KeptPassword::For(const std::string& destination) const {
  // With nothing kept, destination_ is empty and never equals a destination, so nothing is
  // returned.
  if (destination_ != destination) return std::nullopt;
  return password_;
}

void KeptPassword::ForgetUnlessFor(const std::string& destination) {
  // Only a password kept for another destination is forgotten; one kept for this destination, or
  // none at all, is left as it is.
  if (destination_ && *destination_ != destination) Forget();
}

void KeptPassword::Forget() {
  WipePassword(password_);
  password_.clear();
  destination_.reset();
}

MessageRequest TrustKeyQuestion(const std::string& host, const std::string& fingerprint) {
  // The question offers Yes and No, with No as the default button.
  return MessageRequest(
      FromText("The server " + host + " is not known to this computer: no known hosts file has "
               "its key.\n\nIts key's fingerprint is " + fingerprint +
               ".\n\nTrust this key, and add it to ~/.ssh/known_hosts?"),
      "Publish", MessageIcon::kQuestion, MessageButtons::kYesNo, MessageButton::kNo);
}

namespace {

// "1.2/3.4 MB" for two counts of bytes in one unit, "950 bytes/3.4 MB" otherwise.
QString ByteCountsShort(std::uint64_t done, std::uint64_t all) {
  const QString first = FromAscii(ByteCountText(done)), second = FromAscii(ByteCountText(all));
  const qsizetype space = first.indexOf(u' ');
  // The unit is taken to be whatever follows the first space; when both counts end in the same
  // unit, the first loses its unit.
  if (first.mid(space) == second.mid(second.indexOf(u' '))) return first.left(space) + "/" + second;
  return first + "/" + second;
}

}  // namespace

// Returns four texts in order of decreasing detail: the full line with "Publishing: ", the files
// and bytes, a shorter form with slashes, and the bytes alone; "file" is singular only when the
// total is 1.
QStringList PublishProgressTexts(const PublishProgress& progress) {
  const QString files = QString("%1 of %2 %3")
                            .arg(progress.filesDone)
                            .arg(progress.files)
                            .arg(progress.files == 1 ? "file" : "files");
  const QString bytes = QString("%1 of %2")
                            .arg(FromAscii(ByteCountText(progress.bytesDone)),
                                 FromAscii(ByteCountText(progress.bytes)));
  const QString both = files + ", " + bytes;
  const QString both_short = QString("%1/%2 %3, %4")
                                 .arg(progress.filesDone)
                                 .arg(progress.files)
                                 .arg(progress.files == 1 ? "file" : "files")
                                 .arg(ByteCountsShort(progress.bytesDone, progress.bytes));
  return {"Publishing: " + both, both, both_short, bytes};
}

}  // namespace bm
