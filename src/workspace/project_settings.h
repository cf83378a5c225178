// The settings of one project: the twelve choices a generation job needs,
// their option lists, the defaults of a new project, and the rules that tie
// some of them together. A plain record; the main window shows it, a run
// reads it, a project file stores it.
#ifndef BRINDLEMARK_WORKSPACE_PROJECT_SETTINGS_H_
#define BRINDLEMARK_WORKSPACE_PROJECT_SETTINGS_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bm {

/// Output naming rows, in list order. Row 3 is never held: picking it
/// empties the text and leaves no row chosen (a custom prefix).
inline constexpr std::array<std::string_view, 4> kOutputNamingCaptions = {
    "Hyphenated (sample-keyword.html)",
    "Underscored (sample_keyword.html)",
    "Joined (samplekeyword.html)",
    "Custom Title Prefix (Article1.html, Article2.html, etc.)",
};
inline constexpr int kNamingHyphenated = 0;
inline constexpr int kNamingUnderscored = 1;
inline constexpr int kNamingJoined = 2;
inline constexpr int kNamingCustomRow = 3;
inline constexpr int kNamingCustomPrefix = -1;  // no row chosen: the text is the prefix

/// The most entries a page of the index may be given (PageSize).
inline constexpr int kLargestPageSize = 100000;

/// Snippet length rows, in list order; row 0 means no snippets.
inline constexpr std::array<std::string_view, 10> kSnippetCaptions = {
    "No Snippets",    "100 Characters", "200 Characters", "300 Characters", "400 Characters",
    "500 Characters", "600 Characters", "700 Characters", "800 Characters", "900 Characters",
};

/// Extensions the extension box offers; any other text may be typed.
inline constexpr std::array<std::string_view, 4> kExtensionChoices = {"html", "htm", "asp",
                                                                      "php"};

inline constexpr std::int32_t kWhite = 16777215;
inline constexpr std::int32_t kMaxColor = 16777215;
inline constexpr std::string_view kDefaultHomePage = "http://";
inline constexpr std::string_view kDefaultExtension = "html";

/// The naming choice: a row 0-2, or kNamingCustomPrefix with the user's text.
struct OutputNaming {
  std::int16_t position = kNamingHyphenated;
  std::string text = std::string(kOutputNamingCaptions[kNamingHyphenated]);

  bool operator==(const OutputNaming&) const = default;
};

struct ProjectSettings {
  std::int16_t articleTemplate = -1;  // position in the sorted list, -1 none
  std::int16_t indexTemplate = -1;
  std::string inputFolder;
  std::string outputFolder;
  std::int16_t alphabetize = 0;  // check state: 0 off, 1 on
  std::string fileExtension = std::string(kDefaultExtension);
  std::int32_t backgroundColor = kWhite;  // 0xBBGGRR: red in the low byte
  std::string homePageUrl = std::string(kDefaultHomePage);
  bool singleSpaced = false;
  bool noSpaces = true;
  OutputNaming outputNaming;
  std::int16_t snippetLength = 0;  // row of kSnippetCaptions

  // Options stored after the fourteen lines, as "Name=Value", each only when
  // it differs from its default here, so a project that uses none keeps the
  // fourteen lines alone.
  bool keepStalePages = false;  // KeepStalePages
  bool newestFirst = false;     // NewestFirst
  bool feedAndSitemap = false;  // FeedAndSitemap
  bool publishFuture = false;   // PublishFuture: articles dated ahead are published now
  /// PageSize: the index page (and each tag page) in pages of this many
  /// entries; 0 gives one page of them all.
  int pageSize = 0;
  /// Where the site is published (PublishTo): "sftp://user@host/path",
  /// "ftp://…", "ftps://…" or a folder; empty when it is not. Never holds
  /// a password.
  std::string publishTo;

  bool operator==(const ProjectSettings&) const = default;
};

/// The settings of a new project for an application folder (ending in "/")
/// whose template lists hold the given numbers of rows. The snippet length
/// is not among the defaults: the caller's current choice is kept.
/// The index page's name in the output folder: "index." and the extension,
/// as entered.
inline std::string IndexPageName(std::string_view extension) {
  return "index." + std::string(extension);
}

ProjectSettings NewProjectSettings(std::string_view app_folder, int article_templates,
                                   int index_templates, std::int16_t snippet_length);

/// Line spacing acts as a pair of radio items: choosing one never toggles.
void ChooseSingleSpaced(ProjectSettings& settings);
void ChooseNoSpaces(ProjectSettings& settings);

/// The index's three orders: the listing order, alphabetized, newest first.
/// Alphabetize and newest first exclude each other: turning one on turns
/// the other off; turning one off leaves the listing order.
/// Flips alphabetize between 0 and 1.
void ToggleAlphabetize(ProjectSettings& settings);
void ToggleNewestFirst(ProjectSettings& settings);

/// Picking a naming row: rows 0-2 choose that scheme with its caption; row 3
/// leaves no row chosen and an empty text, ready for a prefix.
OutputNaming PickOutputNaming(int row);
/// Typing in the naming box: no row chosen, the text unchanged is the prefix,
/// even when it equals a caption.
OutputNaming TypeOutputNaming(std::string text);

/// The caption of a snippet row (0-9).
std::string_view SnippetCaption(int row);
/// The row whose caption is exactly `caption`, if any.
std::optional<int> SnippetRowOf(std::string_view caption);
/// How many characters of a body a snippet takes: 0 for "No Snippets",
/// otherwise the number in the caption's first three characters less 3
/// ("100 Characters" cuts 97).
int SnippetCutLength(int row);

}  // namespace bm

#endif  // BRINDLEMARK_WORKSPACE_PROJECT_SETTINGS_H_
