#include "workspace/project_file.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "workspace/text.h"

namespace bm {
namespace {

constexpr int kLines = 12;
constexpr int kLinesWithNames = 14;

std::string IntegerLine(long long value) {
  // A space holds the place of the sign of a number that is not negative.
  return (value < 0 ? "" : " ") + std::to_string(value) + " ";
}

// The options after line 14, each a member of the settings record written
// as "Name=True" only when on (every option is off by default).
struct Option {
  std::string_view name;
  bool ProjectSettings::*member;
};
// The one option that is a text: written only when not empty.
constexpr std::string_view kPublishTo = "PublishTo";
// The one option that is a number: written only when not 0.
constexpr std::string_view kPageSize = "PageSize";

constexpr Option kOptions[] = {
    {"KeepStalePages", &ProjectSettings::keepStalePages},
    {"NewestFirst", &ProjectSettings::newestFirst},
    {"FeedAndSitemap", &ProjectSettings::feedAndSitemap},
    {"PublishFuture", &ProjectSettings::publishFuture},
};

// Every line; a line ends at CR LF, a lone CR or a lone LF, and the last one
// may lack its end.
std::vector<std::string_view> SplitLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back(bytes.substr(start));
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 1;
    if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n') ++start;
  }
  return lines;
}

// A number line: optional spaces, an optional "-", decimal digits, optional
// spaces. Values beyond 64 bits are held at the nearest limit, which every
// range check refuses and which keeps their sign and their being non-zero.
std::optional<long long> ParseNumber(std::string_view line) {
  line = TrimSpaces(line);
  const bool negative = !line.empty() && line.front() == '-';
  if (negative) line.remove_prefix(1);
  if (line.empty()) return std::nullopt;
  constexpr long long kLimit = std::numeric_limits<long long>::max();
  long long value = 0;
  for (char c : line) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    value = value > (kLimit - digit) / 10 ? kLimit : value * 10 + digit;
  }
  return negative ? -value : value;
}

std::optional<bool> ParseBoolean(std::string_view line) {
  if (line == "True") return true;
  if (line == "False") return false;
  if (const std::optional<long long> number = ParseNumber(line)) return *number != 0;
  return std::nullopt;
}

// Whether a destination's address carries a password: "scheme://user:
// password@host/…".
bool HoldsPassword(std::string_view address) {
  const std::size_t scheme = address.find("://");
  if (scheme == std::string_view::npos) return false;
  const std::string_view rest = address.substr(scheme + 3);
  const std::string_view authority = rest.substr(0, rest.find('/'));
  const std::size_t at = authority.rfind('@');
  return at != std::string_view::npos && authority.substr(0, at).find(':') != std::string_view::npos;
}

ProjectFileError Bad(int line, std::string reason) { return {line, std::move(reason)}; }

std::optional<ProjectFileError> ReadTemplatePosition(int line, std::string_view text, int count,
                                                     const char* kind, std::int16_t* position) {
  const std::optional<long long> number = ParseNumber(text);
  if (!number) return Bad(line, "\"" + std::string(text) + "\" is not a number");
  if (*number < -1 || *number >= count || *number > std::numeric_limits<std::int16_t>::max()) {
    return Bad(line, std::string(kind) + " template position " + std::to_string(*number) +
                         " is outside the list of " + std::to_string(count) + " " + kind +
                         " templates");
  }
  *position = static_cast<std::int16_t>(*number);
  return std::nullopt;
}

// How line 11 reads: a number is a naming row (-1 to 3; -1 and 3 leave a
// prefix that is empty), a row's caption is that row, and any other text is
// a prefix as it stands.
struct NamingLine {
  enum class Form { kNumber, kCaption, kPrefix };
  Form form = Form::kPrefix;
  long long row = kNamingCustomPrefix;  // the number or the caption's row
  OutputNaming naming;                  // unless the number is no row

  bool IsRow() const { return row >= kNamingCustomPrefix && row <= kNamingCustomRow; }
};

NamingLine ReadNamingLine(std::string_view text) {
  NamingLine line;
  if (const std::optional<long long> number = ParseNumber(text)) {
    line.form = NamingLine::Form::kNumber;
    line.row = *number;
  } else {
    for (std::size_t row = 0; row < kOutputNamingCaptions.size(); ++row) {
      if (text == kOutputNamingCaptions[row]) {
        line.form = NamingLine::Form::kCaption;
        line.row = static_cast<long long>(row);
      }
    }
  }
  if (line.form == NamingLine::Form::kPrefix)
    line.naming = TypeOutputNaming(std::string(text));
  else if (line.IsRow())
    line.naming = PickOutputNaming(static_cast<int>(line.row));
  return line;
}

// Why a typed prefix would not come back from line 11 as typed, or nothing.
std::optional<std::string> UnstorablePrefix(const std::string& prefix) {
  const NamingLine line = ReadNamingLine(prefix);
  if (line.form == NamingLine::Form::kPrefix) return std::nullopt;
  const std::string quoted = "\"" + prefix + "\"";
  const std::string how = line.form == NamingLine::Form::kNumber
                              ? "a project file reads a prefix that is a number as a row of the "
                                "naming list"
                              : "a project file reads a prefix equal to a naming scheme's caption "
                                "as that scheme";
  if (!line.IsRow())
    return quoted + " would make the project impossible to open: " + how + ", and " +
           std::to_string(line.row) + " is not a row from -1 to 3";
  if (line.naming.position == kNamingCustomPrefix)
    return quoted + " would open again as an empty prefix: " + how;
  return quoted + " would open again as the naming scheme \"" + line.naming.text + "\": " + how;
}

// The settings the lines give, or the first line that cannot be read.
std::variant<ProjectSettings, ProjectFileError> ReadLines(
    const std::vector<std::string_view>& lines, int article_templates, int index_templates) {
  const int count = static_cast<int>(lines.size());
  // The lines are checked in order, so a bad line comes out before a
  // missing one after it.
  const ProjectFileError missing = Bad(count + 1, "the line is missing");
  const auto present = [count](int line) { return line <= count; };

  ProjectSettings s;
  if (!present(1)) return missing;
  if (auto bad =
          ReadTemplatePosition(1, lines[0], article_templates, "article", &s.articleTemplate))
    return *bad;
  if (!present(2)) return missing;
  if (auto bad = ReadTemplatePosition(2, lines[1], index_templates, "index", &s.indexTemplate))
    return *bad;
  if (!present(4)) return missing;  // lines 3 and 4 are texts: any text is good
  s.inputFolder = std::string(lines[2]);
  s.outputFolder = std::string(lines[3]);

  if (!present(5)) return missing;
  const std::optional<long long> alphabetize = ParseNumber(lines[4]);
  if (!alphabetize || (*alphabetize != 0 && *alphabetize != 1))
    return Bad(5, "alphabetize must be 0 or 1, not \"" + std::string(lines[4]) + "\"");
  s.alphabetize = static_cast<std::int16_t>(*alphabetize);

  if (!present(7)) return missing;
  s.fileExtension = std::string(lines[5]);

  const std::optional<long long> color = ParseNumber(lines[6]);
  if (!color || *color < 0 || *color > kMaxColor)
    return Bad(
        7, "the color must be a number from 0 to 16777215, not \"" + std::string(lines[6]) + "\"");
  s.backgroundColor = static_cast<std::int32_t>(*color);

  if (!present(8)) return missing;
  s.homePageUrl = std::string(lines[7]);

  for (int line : {9, 10}) {
    if (!present(line)) return missing;
    const std::optional<bool> value = ParseBoolean(lines[line - 1]);
    if (!value)
      return Bad(line,
                 "must be True, False or a number, not \"" + std::string(lines[line - 1]) + "\"");
    (line == 9 ? s.singleSpaced : s.noSpaces) = *value;
  }

  // Lines 11 and 12 may be missing: the record's defaults (hyphenated
  // names, no snippets) then stand.
  if (count >= 11) {
    NamingLine naming = ReadNamingLine(lines[10]);
    if (!naming.IsRow())
      return Bad(11, "naming row " + std::to_string(naming.row) + " is not from -1 to 3");
    s.outputNaming = std::move(naming.naming);
  }

  if (count >= 12) {
    const std::optional<int> row = SnippetRowOf(lines[11]);
    if (!row)
      return Bad(12, "\"" + std::string(lines[11]) + "\" is not one of the snippet lengths");
    s.snippetLength = static_cast<std::int16_t>(*row);
  }

  // Options follow the template names, in any order. A name this version
  // does not know is a newer version's option and passes unread; a known
  // one must hold a value it can read.
  for (int line = kLinesWithNames + 1; line <= count; ++line) {
    const std::string_view text = lines[static_cast<std::size_t>(line) - 1];
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view name = TrimSpaces(text.substr(0, equals));
    const std::string_view value = TrimSpaces(text.substr(equals + 1));
    if (name == kPublishTo) {
      if (value.find('\0') != std::string_view::npos)
        return Bad(line, "PublishTo holds a NUL character");
      // Whoever wrote it there, a password is not taken from a project file.
      if (HoldsPassword(value))
        return Bad(line, "PublishTo holds a password, which a project file never keeps: leave "
                         "it out of the address");
      s.publishTo = value;
    }
    if (name == kPageSize) {
      const std::optional<long long> size = ParseNumber(value);
      if (!size || *size < 0 || *size > kLargestPageSize)
        return Bad(line, "PageSize must be a number from 0 to " + std::to_string(kLargestPageSize) +
                             ", not \"" + std::string(value) + "\"");
      s.pageSize = static_cast<int>(*size);
    }
    for (const Option& option : kOptions) {
      if (name != option.name) continue;
      const std::optional<bool> on = ParseBoolean(value);
      if (!on)
        return Bad(line, std::string(name) + " must be True, False or a number, not \"" +
                             std::string(value) + "\"");
      s.*option.member = *on;
    }
  }
  return s;
}


}  // namespace

std::optional<UnstorableText> UnstorableSetting(const ProjectSettings& settings) {
  const std::pair<std::string_view, const std::string*> texts[] = {
      {"input folder", &settings.inputFolder},
      {"output folder", &settings.outputFolder},
      {"file extension", &settings.fileExtension},
      {"home page URL", &settings.homePageUrl},
      {"output file name prefix", &settings.outputNaming.text},
      {"publish destination", &settings.publishTo},
  };
  for (const auto& [name, text] : texts) {
    if (text->find_first_of("\r\n") != std::string::npos)
      return UnstorableText{name, "holds a line break, which a project file cannot store"};
    if (text->find('\0') != std::string::npos)
      return UnstorableText{name, "holds a NUL character, which a project file cannot store"};
  }
  // Spaces at either end of an option's value are not read back.
  if (settings.publishTo != TrimSpaces(settings.publishTo))
    return UnstorableText{"publish destination",
                          "starts or ends with a space, which a project file does not keep"};
  if (HoldsPassword(settings.publishTo))
    return UnstorableText{"publish destination",
                          "holds a password, which a project file never stores: leave it out "
                          "of the address, and give it when publishing"};
  // A chosen scheme is written as its caption, which reads back as that
  // scheme; only a typed prefix can be mistaken for something else.
  const OutputNaming& naming = settings.outputNaming;
  if (naming.position < kNamingHyphenated || naming.position > kNamingJoined) {
    if (std::optional<std::string> why = UnstorablePrefix(naming.text))
      return UnstorableText{"output file name prefix", std::move(*why)};
  }
  return std::nullopt;
}

std::string FormatProjectFile(const ProjectSettings& settings) {
  const int naming = settings.outputNaming.position;
  const std::string_view naming_text = naming >= kNamingHyphenated && naming <= kNamingJoined
                                           ? kOutputNamingCaptions[naming]
                                           : std::string_view(settings.outputNaming.text);
  const std::array<std::string, kLines> lines = {
      IntegerLine(settings.articleTemplate),
      IntegerLine(settings.indexTemplate),
      settings.inputFolder,
      settings.outputFolder,
      IntegerLine(settings.alphabetize),
      settings.fileExtension,
      IntegerLine(settings.backgroundColor),
      settings.homePageUrl,
      settings.singleSpaced ? "True" : "False",
      settings.noSpaces ? "True" : "False",
      std::string(naming_text),
      std::string(SnippetCaption(settings.snippetLength)),
  };
  std::string file;
  for (const std::string& line : lines) {
    file += line;
    file += kCrLf;
  }
  return file;
}

std::string FormatProjectFile(const ProjectSettings& settings, const TemplateNames& names) {
  std::string file = FormatProjectFile(settings);
  for (const std::string* name : {&names.article, &names.index}) {
    if (name->find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos) file += *name;
    file += kCrLf;
  }
  for (const Option& option : kOptions) {
    if (!(settings.*option.member)) continue;
    file += option.name;
    file += "=True";
    file += kCrLf;
  }
  if (settings.pageSize != 0) {
    file += kPageSize;
    file += "=";
    file += std::to_string(settings.pageSize);
    file += kCrLf;
  }
  if (!settings.publishTo.empty()) {
    file += kPublishTo;
    file += "=";
    file += settings.publishTo;
    file += kCrLf;
  }
  return file;
}

std::variant<ProjectSettings, ProjectFileError> ParseProjectFile(
    std::string_view bytes, int article_templates, int index_templates,
    const TemplateLookup& lookup, TemplateNames* missing) {
  std::vector<std::string_view> lines = SplitLines(bytes);
  // A template named on line 13 or 14 that still exists is chosen wherever
  // the sorted list now puts it; its position line then stands for it. One
  // that is gone chooses none: the position would name another template.
  std::string named_positions[2];
  const std::function<std::optional<int>(std::string_view)>* finders[2] = {&lookup.article,
                                                                             &lookup.index};
  std::string* missing_names[2] = {nullptr, nullptr};
  if (missing) {
    *missing = {};
    missing_names[0] = &missing->article;
    missing_names[1] = &missing->index;
  }
  for (std::size_t kind = 0; kind < 2; ++kind) {
    const std::size_t name_line = static_cast<std::size_t>(kLines) + kind;
    if (lines.size() <= name_line || lines[name_line].empty() || !*finders[kind]) continue;
    const std::string_view name = lines[name_line];
    if (const std::optional<int> position = (*finders[kind])(name)) {
      named_positions[kind] = IntegerLine(*position);
    } else if (name.find('\0') == std::string_view::npos) {
      named_positions[kind] = IntegerLine(-1);
      if (missing_names[kind]) *missing_names[kind] = std::string(name);
    } else {
      continue;
    }
    lines[kind] = named_positions[kind];
  }
  // A NUL would end a folder path early on its way to the system, so no
  // line may hold one. The first bad line is named, whatever its fault.
  std::variant<ProjectSettings, ProjectFileError> read =
      ReadLines(lines, article_templates, index_templates);
  // Lines 13 and 14 name files, which cannot hold a NUL: such a name finds
  // no template and the position stands.
  for (std::size_t i = 0; i < lines.size() && i < static_cast<std::size_t>(kLines); ++i) {
    const int line = static_cast<int>(i) + 1;
    if (const auto* bad = std::get_if<ProjectFileError>(&read); bad && bad->line < line) break;
    if (lines[i].find('\0') != std::string_view::npos)
      return Bad(line, "the line holds a NUL character");
  }
  return read;
}

}  // namespace bm
