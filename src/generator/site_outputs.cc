// The outputs every site has: the index page, and the feed and the sitemap
// of a site with a feed.
#include <algorithm>
#include <utility>

#include "generator/feed.h"
#include "generator/index_list.h"
#include "generator/index_pages.h"
#include "generator/page_encoding.h"
#include "generator/placeholders.h"
#include "generator/run_support.h"
#include "generator/site_address.h"
#include "generator/site_files.h"
#include "generator/site_output.h"
#include "generator/tags.h"
#include "generator/xml_text.h"
#include "workspace/app_location.h"
#include "workspace/path.h"
#include "workspace/text.h"

namespace bm {

OutputWriter::OutputWriter(FileSystem& fs, std::string folder, Note note)
    : fs_(fs), folder_(std::move(folder)), note_(std::move(note)) {}

std::string OutputWriter::PathOf(std::string_view name) const {
  return JoinPath(folder_, std::string(name));
}

OutputWrite OutputWriter::Replace(std::string_view name, std::span<const std::string_view> pieces,
                                  bool may_exist) const {
  OutputWrite write;
  FileInfo written;
  write.ok = ReplaceFile(fs_, PathOf(name), pieces, ReplacePolicy::kSitePage, &write.done,
                         &write.error, may_exist, &written);
  write.stamp = StampOf(written);
  return write;
}

bool OutputWriter::Write(std::string name, std::span<const std::string_view> pieces,
                         StaleRule rule, FileWrite* done) {
  if (yielded_.contains(name)) {
    Notice({NoteKind::kSiteFileNameTaken, PathOf(name)});
    return true;
  }
  OutputWrite write = Replace(name, pieces);
  if (!write.ok) {
    error_ = std::move(write.error);
    return false;
  }
  Count(write.done);
  if (done) *done = write.done;
  recorded_.push_back({std::move(name), write.stamp, rule});
  return true;
}

std::string RedirectPage(std::string_view page_name) {
  // The name as an address relative to the old page, beside it.
  const std::string address = HtmlEscaped(PageUrl("", page_name));
  std::string page = "<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\">\r\n";
  page += "<title>Moved</title>\r\n";
  page += "<link rel=\"canonical\" href=\"" + address + "\">\r\n";
  page += "<meta http-equiv=\"refresh\" content=\"0; url=" + address + "\">\r\n";
  page += "</head><body>\r\n<p>This page has moved to <a href=\"" + address + "\">" + address +
          "</a>.</p>\r\n</body></html>\r\n";
  return page;
}

namespace {

// The index template with "%INDEXTITLE%" filled: first, before any other
// value is in it.
std::string WithIndexTitle(std::string_view index_template, std::string_view title) {
  const Placeholder pairs[] = {{kIndexTitlePlaceholder, title}};
  return FillPlaceholders(index_template, pairs);
}

// The site's title: the index template's own <title>, when it is plain
// text, else the home page URL's host.
std::string SiteTitle(const SiteContents& site) {
  const std::optional<std::string> title = HtmlTitle(site.indexTemplate);
  if (title && title->find('%') == std::string::npos) return *title;
  return UrlHost(site.settings.homePageUrl);
}

// The articles listed, in the order the index lists them: as they were
// written, or newest first (on the same date, by file name).
std::vector<int> InIndexOrder(const SiteContents& site) {
  std::vector<int> order = site.listed;
  if (site.settings.newestFirst) {
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
      const RecordedArticle& a = site.articles[At(x)];
      const RecordedArticle& b = site.articles[At(y)];
      return NewerFirst(ArticleTime(std::chrono::seconds(a.dateSeconds)), a.file,
                        ArticleTime(std::chrono::seconds(b.dateSeconds)), b.file);
    });
  }
  return order;
}

// The index page: every article page listed through the index template,
// in pages of PageSize entries when the project has one ("index.html",
// "index-1.html", ...). Its names are the site's own, so an article that
// gives one has no page of that name. Of the archive pages' names it
// claims those of as many pages as the run's articles could fill, no
// more: an article whose title gives the index page's own name is named
// by numbers in that same style, and has to find one free.
class IndexPageOutput final : public SiteOutput {
 public:
  IndexPageOutput(const ProjectSettings& settings, std::string_view name, int most_articles)
      : name_(name),
        names_(BaseOf(name, settings.fileExtension), settings.fileExtension),
        page_size_(settings.pageSize),
        most_pages_(ListPages::MostPages(static_cast<std::size_t>(std::max(most_articles, 0)),
                                         settings.pageSize)) {}

  bool Claims(std::string_view name) const override {
    if (name == name_) return true;
    const int number = page_size_ > 0 ? names_.NumberOf(name) : 0;
    return number >= 1 && number <= most_pages_;
  }
  bool OutranksPages() const override { return true; }
  RunStatus FailedStatus() const override { return RunStatus::kIndexWriteFailed; }

  bool Write(SiteContents& site, OutputWriter& writer) override {
    const ProjectSettings& settings = site.settings;
    IndexList index(settings.singleSpaced);
    AddEntries(site, &index);
    const std::vector<std::size_t> order = index.Order(settings.alphabetize != 0);
    const ListPages pages(order.size(), settings.pageSize, PageNumberingOf(settings), names_);
    const std::string index_template = WithIndexTitle(site.indexTemplate, SiteTitle(site));
    const ListTemplate page_template{index_template, settings.homePageUrl, site.style.color,
                                     site.feedUrl};
    // An index page of another extension is left where it is, and
    // forgotten; its other pages go as stale pages do.
    FrontPageWritten front;
    if (!WriteListPages(pages, index, order, page_template, StaleRule::kNever, writer, &front,
                        !site.feedUrl.empty()))
      return false;
    if (front.done == FileWrite::kReplacedLink)
      writer.Notice({NoteKind::kIndexLinkReplaced, writer.PathOf(name_)});
    if (!site.feedUrl.empty()) site.indexHead = std::move(front.head);
    return true;
  }

 private:
  // "index" of "index.html": the name without its extension.
  static std::string_view BaseOf(std::string_view name, std::string_view extension) {
    return name.substr(0, name.size() - std::min(name.size(), extension.size() + 1));
  }

  // The pages in the order they were written, or newest first (on the same
  // date, by file name).
  static void AddEntries(const SiteContents& site, IndexList* index) {
    for (const int i : InIndexOrder(site)) {
      const RecordedArticle& a = site.articles[At(i)];
      index->AddViews(a.page, a.title, a.snippet);
    }
  }

  const std::string_view name_;
  const ListPageNames names_;
  const int page_size_;
  const int most_pages_;
};

// Where a page was before it moved: a small page that sends the browser on
// to where it is now, without script, and tells search engines the new
// address is the one to keep.
class RedirectOutput final : public SiteOutput {
 public:
  bool Claims(std::string_view) const override { return false; }  // given the names left over

  bool Write(SiteContents& site, OutputWriter& writer) override {
    for (const auto& [from, to] : site.moved) {
      const std::string page = RedirectPage(to);
      const std::string_view piece = page;
      if (!writer.Write(from, std::span(&piece, 1), StaleRule::kRedirect)) return false;
    }
    return true;
  }
};

// The pages of the articles `listed` (positions in the run's list; all of
// the site's when not given) as the feeds and the sitemap take them.
std::vector<SitePage> SitePages(const SiteContents& site, const std::vector<int>* listed = nullptr) {
  const std::vector<int>& articles = listed ? *listed : site.listed;
  std::vector<SitePage> pages(articles.size());
  for (std::size_t n = 0; n < articles.size(); ++n) {
    const RecordedArticle& a = site.articles[At(articles[n])];
    pages[n] = {std::string(site.inputPrefix) + a.file, a.file, a.page, a.title,
                ArticleTime(std::chrono::seconds(a.dateSeconds))};
  }
  return pages;
}

// A feed or sitemap file is removed once the site has it no longer, stale
// pages kept or not; a page of its name keeps the name.
class FeedOutput final : public SiteOutput {
 public:
  bool Claims(std::string_view name) const override { return name == kFeedFileName; }

  bool Write(SiteContents& site, OutputWriter& writer) override {
    SiteFile feed = SiteFeed(site.fs, site.style, *site.address, site.indexHead,
                             SitePages(site));
    const std::string_view piece = feed.bytes;
    return writer.Write(std::move(feed.name), std::span(&piece, 1), StaleRule::kSiteFile);
  }
};

class SitemapOutput final : public SiteOutput {
 public:
  bool Claims(std::string_view name) const override {
    return IsSiteFileName(name) && name != kFeedFileName;
  }

  bool Write(SiteContents& site, OutputWriter& writer) override {
    for (SiteFile& file : SiteSitemap(site.style, *site.address, SitePages(site))) {
      const std::string_view piece = file.bytes;
      if (!writer.Write(std::move(file.name), std::span(&piece, 1), StaleRule::kSiteFile))
        return false;
    }
    return true;
  }
};

// A page of the tags folder made from the index template: a <base> sends
// its relative links (the template's stylesheets and images, the list's
// pages) where the index page's go, beside it.
std::string FromOutputFolder(std::string page_template) {
  constexpr std::string_view kBase = "<base href=\"../\">";
  std::size_t head = std::string::npos;
  for (std::size_t at = page_template.find('<'); at != std::string::npos;
       at = page_template.find('<', at + 1)) {
    if (at + 5 < page_template.size() && EqualsIgnoreCase(page_template.substr(at, 5), "<head") &&
        (page_template[at + 5] == '>' || page_template[at + 5] == ' ')) {
      head = page_template.find('>', at);
      break;
    }
  }
  page_template.insert(head == std::string::npos ? 0 : head + 1, kBase);
  return page_template;
}

// The tags' own pages: one per tag listing its articles as the index does
// (made with the index template, the tag's name its "%INDEXTITLE%"), a
// page of every tag with its count, and with a feed, a feed per tag; all in
// the tags folder, where no article's page goes; their links are written
// as from the output folder itself.
class TagPagesOutput final : public SiteOutput {
 public:
  explicit TagPagesOutput(std::string_view index_name) : index_name_(index_name) {}

  bool Claims(std::string_view name) const override { return name.starts_with(kTagFolder); }
  bool OutranksPages() const override { return true; }

  bool Write(SiteContents& site, OutputWriter& writer) override {
    const std::vector<int> order = InIndexOrder(site);
    const std::vector<SiteTag> tags = SiteTags(site.articles, order);
    if (tags.empty()) return true;
    const std::string folder = writer.PathOf(kTagFolder.substr(0, kTagFolder.size() - 1));
    if (site.fs.Stat(folder).kind != FileKind::kDirectory &&
        !MakeFolders(site.fs, folder, &writer.error()))
      return false;
    const std::string extension = std::string(Extension(index_name_));
    IndexList all(site.settings.singleSpaced);
    std::vector<std::string> counted;
    counted.reserve(tags.size());
    for (const SiteTag& tag : tags) {
      IndexList list(site.settings.singleSpaced);
      for (const int i : tag.articles) {
        const RecordedArticle& a = site.articles[At(i)];
        list.AddViews(a.page, a.title, a.snippet);
      }
      std::string converted;
      const std::string shown(ForPage(site.style.utf8IndexPage, tag.shown, &converted));
      const std::string name = std::string(kTagFolder) + tag.base + "." + extension;
      if (!WriteList(site, writer, std::string(kTagFolder) + tag.base, extension, shown, list,
                     site.settings.alphabetize != 0, site.settings.pageSize))
        return false;
      if (site.address && !WriteFeed(site, writer, tag, name)) return false;
      counted.push_back(shown + " (" + std::to_string(tag.articles.size()) + ")");
      all.Add({name, counted.back(), std::nullopt});
    }
    const std::string_view index_base = index_name_.substr(0, index_name_.rfind('.'));
    return WriteList(site, writer, std::string(kTagFolder) + std::string(index_base), extension,
                     "Tags", all, false, 0);
  }

 private:
  static std::string_view Extension(std::string_view name) {
    return name.substr(name.rfind('.') + 1);
  }

  // Writes the list in pages of `page_size`, as the index page is: the
  // front page "BASE.EXT", then "BASE-k.EXT".
  static bool WriteList(SiteContents& site, OutputWriter& writer, const std::string& base,
                        std::string_view extension, std::string_view title,
                        const IndexList& list, bool alphabetize, int page_size) {
    const std::string page_template =
        FromOutputFolder(WithIndexTitle(site.indexTemplate, title));
    const std::vector<std::size_t> order = list.Order(alphabetize);
    const ListPages pages(order.size(), page_size, PageNumberingOf(site.settings),
                          ListPageNames(base, extension));
    const ListTemplate list_template{page_template, site.settings.homePageUrl, site.style.color,
                                     site.feedUrl};
    FrontPageWritten front;
    return WriteListPages(pages, list, order, list_template, StaleRule::kListPage, writer, &front);
  }

  static bool WriteFeed(SiteContents& site, OutputWriter& writer, const SiteTag& tag,
                        const std::string& page_name) {
    SiteAddress address = *site.address;
    address.home = address.folder + page_name;
    address.feed = address.folder + std::string(kTagFolder) + tag.base + ".xml";
    const std::string title_page = "<title>" + tag.shown + "</title>";
    SiteFile feed =
        SiteFeed(site.fs, site.style, address, title_page, SitePages(site, &tag.articles));
    const std::string_view piece = feed.bytes;
    return writer.Write(std::string(kTagFolder) + tag.base + ".xml", std::span(&piece, 1),
                        StaleRule::kListPage);
  }

  const std::string_view index_name_;
};

}  // namespace

std::vector<std::unique_ptr<SiteOutput>> SiteOutputs(const ProjectSettings& settings,
                                                     std::string_view index_name,
                                                     std::string_view feed_url,
                                                     int most_articles) {
  std::vector<std::unique_ptr<SiteOutput>> outputs;
  outputs.push_back(std::make_unique<IndexPageOutput>(settings, index_name, most_articles));
  outputs.push_back(std::make_unique<RedirectOutput>());
  outputs.push_back(std::make_unique<TagPagesOutput>(index_name));
  if (settings.feedAndSitemap && !feed_url.empty()) {
    outputs.push_back(std::make_unique<FeedOutput>());
    outputs.push_back(std::make_unique<SitemapOutput>());
  }
  return outputs;
}

}  // namespace bm
