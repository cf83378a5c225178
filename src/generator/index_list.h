// The index of a run: one entry per page written (its link item and, when
// snippets are on, a plain-text snippet of the article), the order in which
// the index page lists them, and the filled index page.
#ifndef BRINDLEMARK_GENERATOR_INDEX_LIST_H_
#define BRINDLEMARK_GENERATOR_INDEX_LIST_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bm {

/// One entry of the index: a page (its file name and its article's title,
/// which the list makes its link item of) and, when snippets are on, the
/// snippet item that follows the link.
struct IndexEntry {
  std::string pageName;
  std::string title;
  std::optional<std::string> snippetItem;
};

/// The entries of a run: each a page name, a title and, when snippets are
/// on, a snippet item, which the index contents show as the link item
/// `<a href="NAME">TITLE</a>`, "<br>", CR LF, then the snippet item,
/// "<br>", CR LF. The list holds views of the texts: those of AddViews stay
/// where they are, those of Add are copied into large blocks of the list's
/// own, so a hundred thousand entries cost little more than their bytes.
class IndexList {
 public:
  /// With `single_spaced`, every entry but the first of the order the index
  /// lists them in is preceded by "<br>"; the spacing takes no part in the
  /// order.
  explicit IndexList(bool single_spaced = false) : single_spaced_(single_spaced) {}
  IndexList(const IndexList&) = delete;
  IndexList& operator=(const IndexList&) = delete;

  /// Adds an entry, copying its texts.
  void Add(const IndexEntry& entry);
  /// Adds an entry without copying its texts: they must stay as they are
  /// for as long as the list, and the views it gives, are used.
  void AddViews(std::string_view page_name, std::string_view title,
                std::optional<std::string_view> snippet_item);
  /// Lets every entry go, with the memory they took.
  void Clear();
  std::size_t size() const { return slots_.size(); }
  bool empty() const { return slots_.empty(); }

  /// The entries' places, in the order the index lists them: the order they
  /// were added in or, with `alphabetize`, ordered by title in the collation
  /// of ICU's root locale (the same on every machine; titles decoded as
  /// UTF-8 or Windows-1252), equal titles by the bytes of their page names,
  /// and entries equal in both in the order they came in.
  std::vector<std::size_t> Order(bool alphabetize) const;

  /// The index contents of the entries in `order`, as views appended to
  /// *pieces: each entry's link item, "<br>", CR LF, then its snippet
  /// item, "<br>", CR LF; when single spaced, "<br>" before every entry but
  /// the first. The views stay valid until the list changes.
  void AppendContents(std::span<const std::size_t> order,
                      std::vector<std::string_view>* pieces) const;

  /// The whole index contents, in the order of Order(alphabetize).
  std::string Contents(bool alphabetize) const;
  /// One entry's part of them, without spacing (for tests).
  std::string EntryText(std::size_t entry) const;
  std::string_view TitleAt(std::size_t entry) const { return slots_[entry].title; }

 private:
  struct Slot {
    std::string_view name;
    std::string_view title;
    const char* snippet;  // nullptr: no snippet item
    std::size_t snippetSize;
  };
  char* Reserve(std::size_t size);

  std::vector<std::unique_ptr<char[]>> blocks_;
  char* block_ = nullptr;  // the block that takes small entries
  std::size_t block_size_ = 0;
  std::size_t block_used_ = 0;
  std::vector<Slot> slots_;
  bool single_spaced_ = false;
};

/// The filled index page, followed by CR LF, as pieces to be written one
/// after another. The pieces point into `index_template`, the list and the
/// page itself, so it must outlive them all.
class IndexPage {
 public:
  /// Fills "%FEEDURL%" with `feed_url`, then "%PAGINATION%" with nothing,
  /// then "%INDEXCONTENTS%" with the list's contents, then "%URL%" with
  /// `url` and "%BGCOLOR%" with `color`.
  IndexPage(std::string_view index_template, const IndexList& list, bool alphabetize,
            std::string_view url, std::string_view color, std::string_view feed_url = {});
  /// One page of a list in pages: the same steps, "%PAGINATION%" filled
  /// with `navigation` and "%INDEXCONTENTS%" with the entries at the
  /// places `order` of the list, in that order.
  IndexPage(std::string_view index_template, const IndexList& list,
            std::span<const std::size_t> order, std::string_view navigation, std::string_view url,
            std::string_view color, std::string_view feed_url);
  IndexPage(const IndexPage&) = delete;
  IndexPage& operator=(const IndexPage&) = delete;

  const std::vector<std::string_view>& pieces() const { return pieces_; }
  /// The pieces joined (for tests and small pages).
  std::string Text() const;

 private:
  std::string_view Substituted(std::string_view text);

  std::string_view url_;
  std::string_view color_;
  std::deque<std::string> owned_;  // pieces that substitution changed
  std::vector<std::string_view> pieces_;
};

/// The snippet item of an article: the first `cut_length` characters of the
/// body (its lines ended by "<br>" CR LF; characters are code points when the
/// body is UTF-8, bytes otherwise; a cut inside a "<br>" CR LF falls before
/// it), without mark-up tags as StripTags removes them, each run of line
/// breaks one space (none at either end), and " . . ." after it when the
/// cut left text of the body out.
std::string MakeSnippet(std::string_view body, int cut_length);

/// `text` without mark-up tags and without CR and LF: repeatedly removes
/// every occurrence of the first fragment from a "<" up to the next ">"
/// standing at least two characters after it, then every ">", LF and CR.
std::string StripTags(std::string_view text);

/// The part of `text` between the first `open` and the first `close` found
/// from one character past the end of `open`; with `include_open`, `open`
/// itself comes first. Empty when either is missing. Unless `case_sensitive`,
/// A-Z and a-z match each other.
std::string TextBetween(std::string_view text, std::string_view open, std::string_view close,
                        bool include_open, bool case_sensitive);

}  // namespace bm

#endif  // BRINDLEMARK_GENERATOR_INDEX_LIST_H_
