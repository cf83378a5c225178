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

/// The entries of a run, kept compactly: each as the text it contributes to
/// the index contents (its link item `<a href="NAME">TITLE</a>`, name and
/// title as they are, then its snippet item), side by side in large blocks,
/// so a hundred thousand entries cost little more than their bytes.
class IndexList {
 public:
  /// With `single_spaced`, every entry but the first of the order the index
  /// lists them in is preceded by "<br>"; the spacing takes no part in the
  /// order.
  explicit IndexList(bool single_spaced = false) : single_spaced_(single_spaced) {}
  IndexList(const IndexList&) = delete;
  IndexList& operator=(const IndexList&) = delete;

  void Add(const IndexEntry& entry);
  /// Lets every entry go, with the memory they took.
  void Clear();
  std::size_t size() const { return slots_.size(); }
  bool empty() const { return slots_.empty(); }

  /// Each entry's part of the index contents (its link item, "<br>", CR LF,
  /// then its snippet item, "<br>", CR LF), in the order pages were written
  /// or, with `alphabetize`, ordered by title in the collation of ICU's root
  /// locale (the same on every machine; titles decoded as UTF-8 or
  /// Windows-1252), equal titles by the bytes of their page names, and
  /// entries equal in both in the order they came in. When single spaced, a
  /// "<br>" view stands before every entry but the first. The views stay
  /// valid until the list changes.
  std::vector<std::string_view> EntryTexts(bool alphabetize) const;

  /// The whole index contents: EntryTexts joined.
  std::string Contents(bool alphabetize) const;

 private:
  // An entry's text starts with its link item, `<a href="NAME">TITLE</a>`;
  // the sizes of its name and title find them in it. (A size of 4 GiB or
  // more is cut to fit: such an entry is ordered by a part of it, and its
  // text stays whole.)
  struct Slot {
    const char* text;
    std::size_t size;
    std::uint32_t name_size;
    std::uint32_t title_size;
  };
  static std::string_view NameOf(const Slot& slot);
  static std::string_view TitleOf(const Slot& slot);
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
  /// Fills "%FEEDURL%" with `feed_url`, then "%INDEXCONTENTS%" with the
  /// list's contents, then "%URL%" with `url` and "%BGCOLOR%" with `color`.
  IndexPage(std::string_view index_template, const IndexList& list, bool alphabetize,
            std::string_view url, std::string_view color, std::string_view feed_url = {});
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
