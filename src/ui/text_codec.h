// Conversion between the core's bytes and Qt's text, at the window edge only.
//
// Text (template contents, typed settings) is Windows-1252: all 256 byte
// values round-trip; the five bytes the code page leaves undefined map to
// the control characters of the same number. Paths are the file system's
// own bytes and go through Qt's file-name encoding instead.
#ifndef BRINDLEMARK_UI_TEXT_CODEC_H_
#define BRINDLEMARK_UI_TEXT_CODEC_H_

#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace bm {

QString FromCp1252(std::string_view bytes);

/// The Windows-1252 bytes of `text`, or nothing when a character has no
/// byte; then *bad_position (if given) is the index of the first such character.
std::optional<std::string> ToCp1252(const QString& text, qsizetype* bad_position = nullptr);

/// Lossy form for settings texts: characters without a byte become "?".
std::string ToCp1252Lossy(const QString& text);

QString FromLocalPath(std::string_view path);
std::string ToLocalPath(const QString& path);

}  // namespace bm

#endif  // BRINDLEMARK_UI_TEXT_CODEC_H_
