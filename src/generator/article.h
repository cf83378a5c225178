// One article file on its way to a page: read as one consistent version,
// split into title and body, named, and filled into the article template.
#ifndef BRINDLEMARK_GENERATOR_ARTICLE_H_
#define BRINDLEMARK_GENERATOR_ARTICLE_H_

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generator/build_record.h"
#include "generator/run_outcome.h"
#include "generator/placeholders.h"
#include "workspace/file_system.h"
#include "workspace/project_settings.h"

namespace bm {

/// An article file's bytes as one version of it, with that version's
/// identity.
struct ArticleBytes {
  std::string bytes;  // line ends as the file has them
  FileIdentity identity;
};

/// Reads the file at `path` whole. A file that changes while it is read
/// (its size or time differ after the read) is read again, once; when it
/// changes again, kChangedWhileRead. kUnreadable (with the system's error
/// in *error) when it cannot be read. With `keep`, the file read is left
/// open there, for ReadArticleAgain.
std::optional<NoteKind> ReadArticle(FileSystem& fs, const std::string& path, ArticleBytes* read,
                                    FileError* error,
                                    std::unique_ptr<ReadableFile>* keep = nullptr);

/// Reads the file at `path` again, as ReadArticle does, where an earlier
/// read found the version `expected`: while the file is still that version
/// it takes one look, after the read, instead of one before and one after.
/// `open` is the file the earlier read left open, if it did: it is read
/// from its start again rather than opened anew, and so gives the version
/// read before even when another file has taken its name since.
std::optional<NoteKind> ReadArticleAgain(FileSystem& fs, const std::string& path,
                                         const FileIdentity& expected, ArticleBytes* read,
                                         FileError* error,
                                         std::unique_ptr<ReadableFile> open = nullptr);

/// What an article's first line and body are, or why it is no article.
struct ArticleText {
  std::optional<NoteKind> skipped;  // kNotText or kOneLine
  std::string text;                 // the whole text, when its line ends had to change
  std::string_view title;           // into text, or into the bytes split
  std::string_view body;            // as title; lines ended by CR LF
};
/// Splits an article file's bytes, every line end read as CR LF and the one
/// closing the file dropped. Where the bytes' line ends are CR LF already,
/// title and body point into `bytes`, which must then outlive them.
ArticleText SplitArticle(std::string_view bytes);

/// How a run fills and names its articles: the same for every article.
struct ArticleStyle {
  std::string_view articleTemplate;
  std::string_view url;
  std::string_view color;
  std::string_view indexName;
  std::string_view feedUrl;  // "%FEEDURL%": the feed's address, empty without a feed
  int cutLength = 0;      // 0: no snippets
  bool utf8ArticlePage = false;
  bool utf8IndexPage = false;
  bool namesFromTitle = false;
};

/// Everything an article's page, name and index entry depend on besides the
/// article itself (the program's version, the settings that shape a page,
/// the article template's bytes), hashed: pages made under another
/// fingerprint are made again.
std::uint64_t StyleFingerprint(const ProjectSettings& settings, const ArticleStyle& style);

/// What the index and the page name take from an article's title.
struct ArticleTitle {
  std::string title;      // in the index page's encoding
  std::string nameTitle;  // what the page is named from (made ASCII when need be)
};
ArticleTitle TitleOf(const ArticleStyle& style, std::string_view title);

/// An article's page and its index entry's parts.
struct MadePage {
  std::string page;  // the filled template and CR LF
  std::optional<std::string> snippet;
  /// What the body's links name (LinkAddresses), as written: the rest of
  /// the page is the template's, whose links are the same on every page.
  std::vector<std::string> links;
};
/// `date` is the article's date as "%ARTICLEDATE%" shows it (YYYY-MM-DD).
/// `tags` is "%TAGS%" (TagLinks).
MadePage MakePage(const ArticleStyle& style, const ArticleText& article, std::string_view date,
                  std::string_view tags = {});

/// A text article's body as its page shows it: "<br>" before each CR LF.
std::string WithLineBreaks(std::string_view body);

/// The placeholders of an article page with their values, in the order a
/// page fills them: one list for a text article's page, a Markdown
/// article's and the body a feed entry carries. `keyword` is the title in
/// lower case.
std::array<Placeholder, kArticlePagePlaceholders.size()> ArticlePagePairs(
    const ArticleStyle& style, std::string_view date, std::string_view title,
    std::string_view body, std::string_view keyword, std::string_view tags);

}  // namespace bm

#endif  // BRINDLEMARK_GENERATOR_ARTICLE_H_
