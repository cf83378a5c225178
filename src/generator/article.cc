#include "generator/article.h"

#include <cstring>

#include "generator/index_list.h"
#include "generator/page_encoding.h"
#include "generator/page_links.h"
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

// Reads at most `size` bytes of the open file straight into *bytes, which
// holds what was read; false when the file cannot be read.
bool ReadUpTo(ReadableFile& file, std::uint64_t size, std::string* bytes, FileError* error) {
  bytes->resize(static_cast<std::size_t>(size));
  std::size_t filled = 0;
  bool read = true;
  while (filled < bytes->size()) {
    std::size_t count = 0;
    read = file.Read(bytes->data() + filled, bytes->size() - filled, &count, error);
    if (!read || count == 0) break;
    filled += count;
  }
  bytes->resize(filled);
  return read;
}

// One read of the open file; false when it changed on the way. The bytes
// go straight into their string, and a file read to the size it had when
// opened needs no further read to find its end: a file that grew since
// has another size now, which the check after the read finds.
bool ReadOnce(ReadableFile& file, ArticleBytes* read, FileError* error) {
  const FileInfo before = file.Info();
  std::string& bytes = read->bytes;
  if (!ReadUpTo(file, before.size, &bytes, error)) return false;
  if (before.size == 0) {
    // A size of 0 may be a file the system cannot size: read it to its end.
    char buffer[64 * 1024];
    for (;;) {
      std::size_t count = 0;
      if (!file.Read(buffer, sizeof buffer, &count, error)) return false;
      if (count == 0) break;
      bytes.append(buffer, count);
    }
  }
  read->identity = IdentityOf(before);
  const FileInfo after = file.Info();
  return after.size == before.size && after.mtimeNs == before.mtimeNs &&
         bytes.size() == before.size;
}

// `body` with "<br>" before each of its CR LF line ends, into *marked.
void PutLineBreaks(std::string_view body, std::string* out) {
  std::string& marked = *out;
  marked.clear();
  marked.reserve(body.size() + body.size() / 8 + 16);
  const char* at = body.data();
  const char* const end = at + body.size();
  while (at < end) {
    const void* cr = std::memchr(at, '\r', static_cast<std::size_t>(end - at));
    if (!cr) break;
    const char* const line_end = static_cast<const char*>(cr);
    marked.append(at, line_end);
    if (line_end + 1 < end && line_end[1] == '\n') marked += "<br>";
    marked += '\r';
    at = line_end + 1;
  }
  marked.append(at, end);
}

}  // namespace

std::string WithLineBreaks(std::string_view body) {
  std::string marked;
  PutLineBreaks(body, &marked);
  return marked;
}

std::array<Placeholder, kArticlePagePlaceholders.size()> ArticlePagePairs(
    const ArticleStyle& style, std::string_view date, std::string_view title,
    std::string_view body, std::string_view keyword, std::string_view tags) {
  return Paired(kArticlePagePlaceholders, {date, style.feedUrl, tags, title, body, keyword,
                                           style.url, style.color, style.indexName});
}

std::optional<NoteKind> ReadArticle(FileSystem& fs, const std::string& path, ArticleBytes* read,
                                    FileError* error, std::unique_ptr<ReadableFile>* keep) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    FileError failed;
    std::unique_ptr<ReadableFile> file = fs.OpenFile(path, true, &failed);
    if (file) {
      failed = {};
      if (ReadOnce(*file, read, &failed)) {
        if (keep) *keep = std::move(file);
        return std::nullopt;
      }
    }
    if (!failed.reason.empty()) {
      *error = std::move(failed);
      return NoteKind::kUnreadable;
    }
  }
  return NoteKind::kChangedWhileRead;
}

std::optional<NoteKind> ReadArticleAgain(FileSystem& fs, const std::string& path,
                                         const FileIdentity& expected, ArticleBytes* read,
                                         FileError* error, std::unique_ptr<ReadableFile> open) {
  // A size of 0 may be a file the system cannot size: ReadArticle reads it
  // to its end.
  if (expected.size > 0) {
    const std::unique_ptr<ReadableFile> file =
        open && open->Rewind(nullptr) ? std::move(open) : fs.OpenFile(path, true, nullptr);
    if (file) {
      // The version it had before the read, and has after it: nothing
      // changed in between.
      if (ReadUpTo(*file, expected.size, &read->bytes, nullptr) &&
          read->bytes.size() == expected.size && IdentityOf(file->Info()) == expected) {
        read->identity = expected;
        return std::nullopt;
      }
    }
  }
  return ReadArticle(fs, path, read, error);
}

ArticleText SplitArticle(std::string_view bytes) {
  ArticleText article;
  if (bytes.empty()) {
    article.skipped = NoteKind::kEmpty;
    return article;
  }
  std::string_view text = NormalizedLineEnds(bytes, &article.text);
  if (LooksBinary(text)) {
    article.skipped = NoteKind::kNotText;
    return article;
  }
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
  title.title = ForPage(style.utf8IndexPage, raw_title, &converted);
  // Transliterating is the slow part of naming, so it is done here, on the
  // threads that read, not on the one that writes.
  title.nameTitle =
      style.namesFromTitle && !IsAscii(raw_title) ? AsciiTitle(raw_title) : title.title;
  return title;
}

MadePage MakePage(const ArticleStyle& style, const ArticleText& article, std::string_view date,
                  std::string_view tags) {
  MadePage made;
  // The page in its template's encoding, the index entry in the index's.
  std::string converted_title, converted_body;
  const std::string_view title = ForPage(style.utf8ArticlePage, article.title, &converted_title);
  // The body is made in a buffer each thread keeps, so the pages of a run
  // do not each allocate (and free on another thread) one more large block.
  thread_local std::string body_buffer;
  PutLineBreaks(ForPage(style.utf8ArticlePage, article.body, &converted_body), &body_buffer);
  const std::string_view body = body_buffer;
  const std::string keyword = LowerText(title);
  AppendFilledPlaceholders(style.articleTemplate,
                           ArticlePagePairs(style, date, title, body, keyword, tags), &made.page,
                           kCrLf.size());
  made.page += kCrLf;
  if (MayHoldLinks(body)) made.links = LinkAddresses(body);
  if (style.cutLength > 0) {
    made.snippet = MakeSnippet(
        style.utf8IndexPage == style.utf8ArticlePage
            ? body
            : WithLineBreaks(ForPage(style.utf8IndexPage, article.body, &converted_body)),
        style.cutLength);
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
  add(style.feedUrl);
  add(std::to_string(s.outputNaming.position));
  add(s.outputNaming.text);
  add(std::to_string(style.cutLength));
  add(style.utf8ArticlePage ? "utf-8 page" : "page");
  add(style.utf8IndexPage ? "utf-8 index" : "index");
  // Which articles have a page at all.
  add(s.publishFuture ? "future published" : "future held");
  return ContentHash(style.articleTemplate, ContentHash(key));
}

}  // namespace bm
