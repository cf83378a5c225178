#include "generator/article.h"

#include "generator/index_list.h"
#include "generator/page_encoding.h"
#include "generator/page_naming.h"
#include "generator/placeholders.h"
#include "workspace/file_helpers.h"
#include "workspace/text.h"
#include "workspace/version.h"

namespace bm {
namespace {

FileIdentity IdentityOf(const FileInfo& info) {
  return {info.size, info.mtimeNs, info.inode};
}

// One read of the open file; false when it changed on the way.
bool ReadOnce(ReadableFile& file, ArticleBytes* read, FileError* error) {
  const FileInfo before = file.Info();
  read->bytes.clear();
  read->bytes.reserve(before.size);
  char buffer[64 * 1024];
  for (;;) {
    std::size_t count = 0;
    if (!file.Read(buffer, sizeof buffer, &count, error)) return false;
    if (count == 0) break;
    read->bytes.append(buffer, count);
  }
  read->identity = IdentityOf(before);
  const FileInfo after = file.Info();
  return after.size == before.size && after.mtimeNs == before.mtimeNs &&
         read->bytes.size() == before.size;
}

}  // namespace

std::optional<NoteKind> ReadArticle(FileSystem& fs, const std::string& path, ArticleBytes* read,
                                    std::string* reason) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    FileError error;
    const std::unique_ptr<ReadableFile> file = fs.OpenFile(path, true, &error);
    if (file) {
      error = {};
      if (ReadOnce(*file, read, &error)) return std::nullopt;
    }
    if (!error.reason.empty()) {
      *reason = std::move(error.reason);
      return NoteKind::kUnreadable;
    }
  }
  return NoteKind::kChangedWhileRead;
}

ArticleText SplitArticle(std::string_view bytes) {
  ArticleText article;
  article.text = NormalizeLineEnds(bytes);
  if (LooksBinary(article.text)) {
    article.skipped = NoteKind::kNotText;
    return article;
  }
  std::string_view text = article.text;
  // A byte-order mark is no part of the title.
  if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
  const std::size_t title_end = text.find(kCrLf);
  if (title_end == std::string_view::npos) {
    article.skipped = NoteKind::kOneLine;
    return article;
  }
  article.title = text.substr(0, title_end);
  article.body = text.substr(title_end + kCrLf.size());
  return article;
}

ArticleTitle TitleOf(const ArticleStyle& style, std::string_view raw_title) {
  ArticleTitle title;
  std::string converted;
  title.title = ForPage(style.utf8_index_page, raw_title, &converted);
  // Transliterating is the slow part of naming, so it is done here, on the
  // threads that read, not on the one that writes.
  title.nameTitle =
      style.names_from_title && !IsAscii(raw_title) ? AsciiTitle(raw_title) : title.title;
  return title;
}

MadePage MakePage(const ArticleStyle& style, const ArticleText& article, std::string_view date) {
  MadePage made;
  // The page in its template's encoding, the index entry in the index's.
  std::string converted_title, converted_body;
  const std::string_view title = ForPage(style.utf8_article_page, article.title, &converted_title);
  const std::string body = ReplaceAll(
      ForPage(style.utf8_article_page, article.body, &converted_body), kCrLf, "<br>\r\n");
  const std::string keyword = LowerText(title);
  const auto pairs =
      Paired(kArticlePagePlaceholders, {date, style.feed_url, title, body, keyword, style.url,
                                        style.color, style.index_name});
  made.page = FillPlaceholders(style.article_template, pairs);
  made.page += kCrLf;
  if (style.cut_length > 0) {
    made.snippet = MakeSnippet(
        style.utf8_index_page == style.utf8_article_page
            ? body
            : ReplaceAll(ForPage(style.utf8_index_page, article.body, &converted_body), kCrLf,
                         "<br>\r\n"),
        style.cut_length);
  }
  return made;
}

std::uint64_t StyleFingerprint(const ProjectSettings& s, const ArticleStyle& style) {
  std::string key;
  const auto add = [&key](std::string_view part) {
    key += std::to_string(part.size());
    key += ':';
    key += part;
  };
  add(kVersionText);
  add(s.fileExtension);
  add(style.color);
  add(style.url);
  add(style.feed_url);
  add(std::to_string(s.outputNaming.position));
  add(s.outputNaming.text);
  add(std::to_string(style.cut_length));
  add(style.utf8_article_page ? "utf-8 page" : "page");
  add(style.utf8_index_page ? "utf-8 index" : "index");
  return ContentHash(style.article_template, ContentHash(key));
}

}  // namespace bm
