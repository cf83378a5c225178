#include "generator/front_matter.h"

#include <libfyaml.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <unordered_set>

#include "workspace/text.h"

namespace bm {
namespace {

constexpr std::string_view kFence = "---";
// The article line the block's first line is (the opening "---" is line 1).
constexpr int kBlockFirstLine = 2;

// ---------------------------------------------------------------------------
// Finding the block.

// Where the line starting at `pos` ends: the position of its line end, or
// the text's size.
std::size_t LineEnd(std::string_view text, std::size_t pos) {
  const std::size_t end = text.find_first_of("\r\n", pos);
  return end == std::string_view::npos ? text.size() : end;
}

// Where the line after the one ending at `end` starts: past CR LF, a lone
// CR or a lone LF.
std::size_t NextLine(std::string_view text, std::size_t end) {
  if (end >= text.size()) return text.size();
  if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') return end + 2;
  return end + 1;
}

// True when `line` (without its line end) is "---" and maybe spaces or tabs.
bool IsFence(std::string_view line) {
  return line.starts_with(kFence) && line.find_first_not_of(" \t", kFence.size()) == line.npos;
}

// Where a block lies in the article.
struct BlockPlace {
  std::size_t begin = 0;  // the block's first byte, after the opening line
  std::size_t end = 0;    // where the closing line starts
  std::size_t rest = 0;   // after the closing line's line end
};

std::optional<BlockPlace> FindBlock(std::string_view article) {
  const std::size_t start = article.starts_with(kUtf8Bom) ? kUtf8Bom.size() : 0;
  if (article.substr(start, kFence.size()) != kFence) return std::nullopt;
  const std::size_t opening_end = LineEnd(article, start);
  if (opening_end == article.size() || !IsFence(article.substr(start, opening_end - start)))
    return std::nullopt;
  BlockPlace place;
  place.begin = NextLine(article, opening_end);
  for (std::size_t line = place.begin; line < article.size();) {
    const std::size_t end = LineEnd(article, line);
    if (IsFence(article.substr(line, end - line))) {
      place.end = line;
      place.rest = NextLine(article, end);
      return place;
    }
    line = NextLine(article, end);
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Texts in the article's encoding.

// The Windows-1252 byte of the character `c`, or nothing when the code
// page lacks it.
std::optional<char> Cp1252Byte(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (unsigned byte = 0x80; byte < 0xA0; ++byte) {
    if (Cp1252CodePoint(static_cast<unsigned char>(byte)) == c) return static_cast<char>(byte);
  }
  return std::nullopt;
}

// The UTF-8 text `utf8` in Windows-1252; a character the code page lacks
// becomes a numeric character reference ("&#19968;").
std::string Utf8ToCp1252(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  const std::u16string units = DecodeText(utf8);
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    const bool high = c >= 0xD800 && c < 0xDC00;
    if (high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;  // half a pair stands for no character
    }
    if (const std::optional<char> byte = Cp1252Byte(c)) {
      out += *byte;
    } else {
      out += "&#" + std::to_string(static_cast<std::uint32_t>(c)) + ";";
    }
  }
  return out;
}

std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == text.npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// ---------------------------------------------------------------------------
// Dates.

enum class DateProblem { kNone, kForm, kNoSuchDay };

// Reads the texts of a date, one piece after another.
class DateScanner {
 public:
  explicit DateScanner(std::string_view text) : text_(text) {}

  bool AtEnd() const { return pos_ == text_.size(); }
  // True, taking it, when the next byte is one of `chars`.
  bool Take(std::string_view chars) {
    if (AtEnd() || chars.find(text_[pos_]) == chars.npos) return false;
    ++pos_;
    return true;
  }
  // Exactly `count` decimal digits, or -1.
  int Number(int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
      if (AtEnd() || text_[pos_] < '0' || text_[pos_] > '9') return -1;
      value = value * 10 + (text_[pos_++] - '0');
    }
    return value;
  }
  // Takes any digits.
  void SkipDigits() {
    while (!AtEnd() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
  }
  // Takes any spaces and tabs; true when there was one.
  bool SkipBlanks() {
    const std::size_t before = pos_;
    while (Take(" \t")) {
    }
    return pos_ > before;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// The time after a date: "HH:MM[:SS[.fraction]]" and a zone ("Z", "+HH:MM",
// "+HHMM" or "+HH", maybe after blanks; none is UTC), as seconds from
// midnight UTC. Nothing when the text is of another form.
std::optional<std::chrono::seconds> ReadTime(DateScanner* scan) {
  using std::chrono::hours;
  using std::chrono::minutes;
  using std::chrono::seconds;
  const int hour = scan->Number(2);
  if (hour < 0 || hour > 23 || !scan->Take(":")) return std::nullopt;
  const int minute = scan->Number(2);
  if (minute < 0 || minute > 59) return std::nullopt;
  int second = 0;
  if (scan->Take(":")) {
    second = scan->Number(2);
    if (second < 0 || second > 60) return std::nullopt;
    if (second == 60) second = 59;  // a leap second counts as the one before
    if (scan->Take(".,")) {
      if (scan->Number(1) < 0) return std::nullopt;
      scan->SkipDigits();
    }
  }
  seconds moment = hours{hour} + minutes{minute} + seconds{second};
  scan->SkipBlanks();
  if (scan->AtEnd() || scan->Take("Zz")) return moment;
  const bool east = scan->Take("+");
  if (!east && !scan->Take("-")) return std::nullopt;
  const int zone_hours = scan->Number(2);
  if (zone_hours < 0 || zone_hours > 23) return std::nullopt;
  int zone_minutes = 0;
  if (!scan->AtEnd()) {
    scan->Take(":");
    zone_minutes = scan->Number(2);
    if (zone_minutes < 0 || zone_minutes > 59) return std::nullopt;
  }
  const seconds offset = hours{zone_hours} + minutes{zone_minutes};
  return east ? moment - offset : moment + offset;
}

// Reads a "date" value: "YYYY-MM-DD", maybe followed by "T" or blanks and
// a time (ReadTime).
DateProblem ReadDate(std::string_view text, ArticleTime* time) {
  DateScanner scan(text);
  const int year = scan.Number(4);
  const int month = scan.Take("-") ? scan.Number(2) : -1;
  const int day = scan.Take("-") ? scan.Number(2) : -1;
  if (year < 0 || month < 0 || day < 0) return DateProblem::kForm;
  std::chrono::seconds since_midnight{0};
  if (!scan.AtEnd()) {
    if (!scan.Take("Tt") && !scan.SkipBlanks()) return DateProblem::kForm;
    const std::optional<std::chrono::seconds> read = ReadTime(&scan);
    if (!read || !scan.AtEnd()) return DateProblem::kForm;
    since_midnight = *read;
  }
  const std::chrono::year_month_day date{std::chrono::year{year},
                                         std::chrono::month{static_cast<unsigned>(month)},
                                         std::chrono::day{static_cast<unsigned>(day)}};
  if (!date.ok()) return DateProblem::kNoSuchDay;
  *time = WithinArticleYears(ArticleTime(std::chrono::sys_days(date)) + since_midnight);
  return DateProblem::kNone;
}

// ---------------------------------------------------------------------------
// The YAML document.

// libfyaml's parse of one block: the first document and whether another
// follows, with the library's messages collected instead of printed.
class YamlBlock {
 public:
  // `utf8` must outlive this.
  explicit YamlBlock(std::string_view utf8) {
    fy_diag_cfg diag_cfg;
    fy_diag_cfg_default(&diag_cfg);
    diag_cfg.fp = nullptr;
    diag_cfg.output_fn = [](fy_diag*, void*, const char*, size_t) {};
    diag_ = fy_diag_create(&diag_cfg);
    if (diag_ == nullptr) return;
    fy_diag_set_collect_errors(diag_, true);
    fy_parse_cfg cfg{};
    // Repeated keys are found by ReadMapping: the library's own check
    // takes time in the square of the keys.
    cfg.flags = static_cast<fy_parse_cfg_flags>(FYPCF_QUIET | FYPCF_COLLECT_DIAG |
                                                FYPCF_DEFAULT_VERSION_1_2 |
                                                FYPCF_ALLOW_DUPLICATE_KEYS);
    cfg.diag = diag_;
    parser_ = fy_parser_create(&cfg);
    if (parser_ == nullptr || fy_parser_set_string(parser_, utf8.data(), utf8.size()) != 0) return;
    document_ = fy_parse_load_document(parser_);
    if (document_ != nullptr && FirstError() == nullptr) {
      fy_document* next = fy_parse_load_document(parser_);
      if (next != nullptr) {
        const fy_mark* mark =
            fy_document_state_start_mark(fy_document_get_document_state(next));
        second_document_line_ = mark != nullptr ? std::max(mark->line, 0) : 0;
        fy_parse_document_destroy(parser_, next);
      }
    }
    set_up_ = true;
  }
  ~YamlBlock() {
    if (document_ != nullptr) fy_parse_document_destroy(parser_, document_);
    if (parser_ != nullptr) fy_parser_destroy(parser_);
    if (diag_ != nullptr) fy_diag_destroy(diag_);
  }
  YamlBlock(const YamlBlock&) = delete;
  YamlBlock& operator=(const YamlBlock&) = delete;

  // False when the library could not even start (out of memory).
  bool set_up() const { return set_up_; }
  // The first error the library reported, or null.
  const fy_diag_error* FirstError() const {
    void* iterator = nullptr;
    while (const fy_diag_error* error = fy_diag_errors_iterate(diag_, &iterator)) {
      if (error->type >= FYET_ERROR) return error;
    }
    return nullptr;
  }
  // The document's root, or null for a block without one (empty or only
  // comments).
  fy_node* root() const { return document_ != nullptr ? fy_document_root(document_) : nullptr; }
  // The line (from 0, in the block) where a second document starts ("..."
  // or "--- x" lines), or -1 when there is none.
  int second_document_line() const { return second_document_line_; }

 private:
  fy_diag* diag_ = nullptr;
  fy_parser* parser_ = nullptr;
  fy_document* document_ = nullptr;
  int second_document_line_ = -1;
  bool set_up_ = false;
};

// Where `node` starts in the block (line and column from 0), or nothing
// when the library does not tell (an empty value has no text).
std::optional<fy_mark> StartOf(fy_node* node) {
  if (node == nullptr) return std::nullopt;
  if (fy_token* token = fy_node_get_scalar_token(node)) {
    const fy_mark* mark = fy_token_start_mark(token);
    if (mark == nullptr) return std::nullopt;
    fy_mark start = *mark;
    if (fy_node_is_alias(node) && start.column > 0) --start.column;  // the token starts after "*"
    return start;
  }
  if (fy_node_get_type(node) == FYNT_SCALAR) return std::nullopt;
  // A list or mapping starts where the first event it gives does.
  fy_document_iterator* iterator = fy_document_iterator_create();
  if (iterator == nullptr) return std::nullopt;
  fy_document_iterator_node_start(iterator, node);
  std::optional<fy_mark> start;
  if (fy_event* event = fy_document_iterator_body_next(iterator)) {
    if (const fy_mark* mark = fy_event_start_mark(event)) start = *mark;
    fy_document_iterator_event_free(iterator, event);
  }
  fy_document_iterator_destroy(iterator);
  return start;
}

// The error `message` placed where `node` starts in the article, or at
// `fallback`'s place when the library does not tell.
FrontMatterError ErrorAt(fy_node* node, FrontMatterError fallback, std::string message) {
  fallback.message = std::move(message);
  const std::optional<fy_mark> start = StartOf(node);
  if (start && start->line >= 0 && start->column >= 0) {
    fallback.line = kBlockFirstLine + start->line;
    fallback.column = start->column + 1;
  }
  return fallback;
}

// A value's form: none (no value, "~" or "null"), one text, or a list or
// mapping; or an alias to no anchor, or a text the library gave that is no
// UTF-8 (it should never give one, but a damaged value must not pass).
enum class Form { kNone, kText, kCollection, kLostAlias, kNotUtf8 };
struct Value {
  Form form = Form::kNone;
  fy_node* node = nullptr;      // as written: an alias stays one
  fy_node* content = nullptr;   // after following an alias
  std::string_view text;        // kText: in UTF-8
};

Value ValueOf(fy_node* node) {
  Value value;
  value.node = node;
  value.content = node;
  if (node == nullptr) return value;
  if (fy_node_is_alias(node)) {
    node = fy_node_resolve_alias(node);
    if (node == nullptr) {
      value.form = Form::kLostAlias;
      return value;
    }
    value.content = node;
  }
  if (fy_node_get_type(node) != FYNT_SCALAR) {
    value.form = Form::kCollection;
    return value;
  }
  std::size_t length = 0;
  const char* text = fy_node_get_scalar(node, &length);
  value.text = text != nullptr ? std::string_view(text, length) : std::string_view();
  if (!IsValidUtf8(value.text)) {
    value.form = Form::kNotUtf8;
    return value;
  }
  const bool plain = fy_node_get_style(node) == FYNS_PLAIN;
  const bool null = value.text.empty() || value.text == "~" || value.text == "null" ||
                    value.text == "Null" || value.text == "NULL";
  value.form = plain && null ? Form::kNone : Form::kText;
  return value;
}

// Orders texts by CaseBlindCompare, so texts that differ only in letter
// case are one.
struct CaseBlindOrder {
  bool operator()(std::string_view a, std::string_view b) const {
    return CaseBlindCompare(a, b) < 0;
  }
};

// The keys read, and their names in the block.
enum class Key { kTitle, kSlug, kSummary, kDate, kDraft, kTags };
constexpr int kKeyCount = 6;
constexpr std::string_view kKeyNames[kKeyCount] = {"title", "slug", "summary",
                                                   "date",  "draft", "tags"};

// Reads the block's mapping into a FrontMatter, key by key.
class MappingReader {
 public:
  MappingReader(bool utf8, FrontMatter* out) : utf8_(utf8), out_(out) {}

  // Reads every pair of `mapping`; the first problem found, if any.
  std::optional<FrontMatterError> Read(fy_node* mapping) {
    void* iterator = nullptr;
    while (fy_node_pair* pair = fy_node_mapping_iterate(mapping, &iterator)) {
      if (std::optional<FrontMatterError> error =
              ReadPair(fy_node_pair_key(pair), fy_node_pair_value(pair))) {
        return error;
      }
    }
    return std::nullopt;
  }

 private:
  std::optional<FrontMatterError> ReadPair(fy_node* key_node, fy_node* value_node) {
    const Value key = ValueOf(key_node);
    if (std::optional<FrontMatterError> error = Unreadable(key)) return error;
    if (key.form == Form::kCollection)
      return Error(key_node, "a key is a list or mapping, not a name");
    int known = 0;
    while (known < kKeyCount && kKeyNames[known] != key.text) ++known;
    if (known == kKeyCount) {
      std::string name = InArticleEncoding(key.text);
      if (unknown_seen_.insert(name).second) out_->unknownKeys.push_back(std::move(name));
      return std::nullopt;
    }
    if (seen_[known]) return Error(key_node, std::string(key.text) + " is given more than once");
    seen_[known] = true;
    place_ = Error(key_node, "");  // an empty value has no place of its own
    const Value value = ValueOf(value_node);
    if (std::optional<FrontMatterError> error = Unreadable(value)) return error;
    if (value.form == Form::kNone) return std::nullopt;
    switch (static_cast<Key>(known)) {
      case Key::kTitle:
        return ReadText(value, "title", &out_->title);
      case Key::kSlug:
        return ReadText(value, "slug", &out_->slug);
      case Key::kSummary:
        return ReadText(value, "summary", &out_->summary);
      case Key::kDate:
        return ReadDateValue(value);
      case Key::kDraft:
        return ReadDraft(value);
      case Key::kTags:
        return ReadTags(value);
    }
    return std::nullopt;
  }

  std::optional<FrontMatterError> ReadText(const Value& value, std::string_view key,
                                           std::optional<std::string>* out) {
    if (value.form != Form::kText) return Error(value.node, std::string(key) + " is not one text");
    *out = InArticleEncoding(value.text);
    return std::nullopt;
  }

  std::optional<FrontMatterError> ReadDateValue(const Value& value) {
    ArticleTime time;
    const DateProblem problem =
        value.form == Form::kText ? ReadDate(TrimBlanks(value.text), &time) : DateProblem::kForm;
    if (problem == DateProblem::kForm)
      return Error(value.node, "date is not YYYY-MM-DD or an ISO 8601 time");
    if (problem == DateProblem::kNoSuchDay)
      return Error(value.node, "date is not a day of the calendar");
    out_->date = time;
    return std::nullopt;
  }

  std::optional<FrontMatterError> ReadDraft(const Value& value) {
    const std::string word = value.form == Form::kText ? AsciiLower(value.text) : std::string();
    if (word == "true" || word == "yes") {
      out_->draft = true;
    } else if (word == "false" || word == "no") {
      out_->draft = false;
    } else {
      return Error(value.node, "draft is neither true nor false");
    }
    return std::nullopt;
  }

  std::optional<FrontMatterError> ReadTags(const Value& value) {
    if (value.form == Form::kText) {
      AddTag(value.text);
      return std::nullopt;
    }
    if (fy_node_get_type(value.content) != FYNT_SEQUENCE)
      return Error(value.node, "tags is a mapping, not a list of tags");
    void* iterator = nullptr;
    while (fy_node* item = fy_node_sequence_iterate(value.content, &iterator)) {
      const Value tag = ValueOf(item);
      if (std::optional<FrontMatterError> error = Unreadable(tag)) return error;
      if (tag.form == Form::kCollection) return Error(item, "a tag is a list or mapping");
      if (tag.form == Form::kText) AddTag(tag.text);
    }
    return std::nullopt;
  }

  void AddTag(std::string_view utf8) {
    std::string tag = InArticleEncoding(TrimBlanks(utf8));
    if (tag.empty() || !tags_seen_.insert(tag).second) return;
    out_->tags.push_back(std::move(tag));
  }

  // The error of a value that cannot be read at all, if it is one.
  std::optional<FrontMatterError> Unreadable(const Value& value) const {
    if (value.form == Form::kLostAlias)
      return Error(value.node, "not valid YAML: an alias names no anchor");
    if (value.form == Form::kNotUtf8)
      return Error(value.node, "not valid YAML: a text the YAML library could not decode");
    return std::nullopt;
  }

  std::string InArticleEncoding(std::string_view utf8) const {
    return utf8_ ? std::string(utf8) : Utf8ToCp1252(utf8);
  }

  FrontMatterError Error(fy_node* node, std::string message) const {
    return ErrorAt(node, place_, std::move(message));
  }

  bool utf8_;
  FrontMatter* out_;
  bool seen_[kKeyCount] = {};
  std::unordered_set<std::string> unknown_seen_;
  std::set<std::string, CaseBlindOrder> tags_seen_;
  FrontMatterError place_{kBlockFirstLine, 1, ""};  // the key being read
};

// The library's error, placed in the article.
FrontMatterError LibraryError(const fy_diag_error& error) {
  std::string reason = error.msg != nullptr ? error.msg : "";
  if (!reason.empty()) reason[0] = AsciiLower(reason[0]);
  // The library counts lines and columns from 1, from the block's start.
  return FrontMatterError{kBlockFirstLine - 1 + std::max(error.line, 1), std::max(error.column, 1),
                          "not valid YAML: " + reason};
}

// Where the byte `offset` of the block `utf8` is in the article: its line,
// and its column in characters.
FrontMatterError PlaceInBlock(std::string_view utf8, std::size_t offset) {
  FrontMatterError place{kBlockFirstLine, 1, ""};
  for (std::size_t i = 0; i < offset; ++i) {
    const char c = utf8[i];
    if (c == '\n' || (c == '\r' && (i + 1 >= utf8.size() || utf8[i + 1] != '\n'))) {
      ++place.line;
      place.column = 1;
    } else if (c != '\r' && (static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++place.column;
    }
  }
  return place;
}

FrontMatterResult ReadBlock(std::string_view article, const BlockPlace& place) {
  const std::string_view block = article.substr(place.begin, place.end - place.begin);
  if (block.size() > kFrontMatterMaxSize) {
    return FrontMatterError{1, 1,
                            "the front matter is longer than " +
                                std::to_string(kFrontMatterMaxSize / 1024) + " KiB"};
  }
  const bool utf8 = IsValidUtf8(article);
  const std::string converted = utf8 ? std::string() : Cp1252ToUtf8(block);
  const std::string_view yaml_text = utf8 ? block : std::string_view(converted);
  // YAML allows a byte-order mark only before a document, and libfyaml
  // garbles the texts around one inside it.
  if (const std::size_t mark = yaml_text.find(kUtf8Bom); mark != yaml_text.npos) {
    FrontMatterError error = PlaceInBlock(yaml_text, mark);
    error.message = "not valid YAML: a byte-order mark inside the front matter";
    return error;
  }
  const YamlBlock yaml(yaml_text);
  if (!yaml.set_up()) return FrontMatterError{1, 1, "the front matter could not be read"};
  if (const fy_diag_error* error = yaml.FirstError()) return LibraryError(*error);
  if (yaml.second_document_line() >= 0) {
    return FrontMatterError{kBlockFirstLine + yaml.second_document_line(), 1,
                            "not valid YAML: more than one document"};
  }
  FrontMatter matter;
  matter.restOffset = place.rest;
  fy_node* root = yaml.root();
  if (root == nullptr) return matter;
  const FrontMatterError at_start{kBlockFirstLine, 1, ""};
  if (fy_node_get_type(root) != FYNT_MAPPING)
    return ErrorAt(root, at_start, "the front matter is not a mapping of keys to values");
  if (std::optional<FrontMatterError> error = MappingReader(utf8, &matter).Read(root))
    return *std::move(error);
  return matter;
}

}  // namespace

std::optional<FrontMatterResult> ReadFrontMatter(std::string_view article) {
  const std::optional<BlockPlace> place = FindBlock(article);
  if (!place) return std::nullopt;
  return ReadBlock(article, *place);
}

}  // namespace bm
