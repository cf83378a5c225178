// The run's phases for the site's other files, its images, styles and
// downloads: which of them stand as the last run copied them, the copies,
// and the check of every link the run's pages make.
#include <algorithm>
#include <atomic>
#include <set>

#include "generator/ordered_work.h"
#include "generator/page_links.h"
#include "generator/placeholders.h"
#include "generator/site_run.h"
#include "library/template_library.h"
#include "workspace/app_location.h"
#include "workspace/path.h"

namespace bm {

void SiteRun::FindTemplateLinks(const std::string& path, std::string_view text) {
  if (!MayHoldLinks(text)) return;
  const Placeholder everywhere[] = {{kUrlPlaceholder, settings_.homePageUrl},
                                    {kIndexFileNamePlaceholder, index_name_},
                                    {kFeedUrlPlaceholder, feed_url_},
                                    {kBgColorPlaceholder, color_}};
  for (std::string& address : LinkAddresses(text)) {
    // A link made of an article's own placeholders differs from page to
    // page; those filled the same way everywhere are checked once.
    if (address.find("%ARTICLE") != std::string::npos) continue;
    const bool filled = address.find('%') != std::string::npos;
    if (filled) address = FillPlaceholders(address, everywhere);
    // A file the template links to, beside it, is the site's too, unless
    // the input folder has a file of that name: the writer's own wins.
    else if (std::optional<AssetFile> file = TemplateAssetFile(fs_, path, address);
             file && !IsCopy(file->name))
      copies_.insert(std::ranges::lower_bound(copies_, file->name, {}, &AssetFile::name),
                     std::move(*file));
    template_links_.emplace_back(path, std::move(address));
  }
}

bool SiteRun::IsCopy(std::string_view name) const {
  const auto found = std::ranges::lower_bound(copies_, name, {}, &AssetFile::name);
  return found != copies_.end() && found->name == name;
}

void SiteRun::DropClaimedCopies(const PageClaims& claims) {
  // A page, the index page or another output of the site keeps its name: a
  // file of the same name is left out, and said so.
  std::erase_if(copies_, [&](const AssetFile& file) {
    if (file.name.find('/') != std::string::npos) return false;
    const bool taken =
        claims.Owner(file.name) >= 0 || Reserved(file.name) ||
        std::ranges::any_of(outputs_, [&](const std::unique_ptr<SiteOutput>& output) {
          return output->Claims(file.name);
        });
    if (taken) Note(count_, {NoteKind::kFileNameTaken, file.source, file.name});
    return taken;
  });
}

void SiteRun::LookAtCopies() {
  // A copy stands when its source is the version the last run copied and
  // the copy is as that run left it: neither is read.
  copy_due_.assign(copies_.size(), 1);
  const std::unique_ptr<FolderLooks> looks = fs_.LookIn(output_folder_);
  ParallelFor(static_cast<int>(copies_.size()), ThreadsFor(control_.threads, count_), [&](int c) {
    const AssetFile& file = copies_[At(c)];
    const auto before = copied_before_.find(file.name);
    if (before == copied_before_.end() || before->second.source != file.identity) return;
    const FileInfo copy = looks->Identify(file.name, false);
    copy_due_[At(c)] = copy.kind != FileKind::kFile || StampOf(copy) != before->second.stamp;
  });
}

bool SiteRun::CopyFiles() {
  // Folders first, each once, so the copies can be made on every thread.
  std::set<std::string> folders;
  std::uint64_t bytes = 0;
  for (std::size_t c = 0; c < copies_.size(); ++c) {
    if (!copy_due_[c]) continue;
    bytes += copies_[c].identity.size;
    for (std::size_t slash = copies_[c].name.find('/'); slash != std::string::npos;
         slash = copies_[c].name.find('/', slash + 1))
      folders.insert(copies_[c].name.substr(0, slash));
  }
  for (const std::string& folder : folders) {
    FileError error;
    const std::string path = writer_->PathOf(folder);
    if (fs_.Stat(path).kind != FileKind::kDirectory && !MakeFolders(fs_, path, &error))
      return Stop(RunStatus::kPageWriteFailed, {}, std::move(error));
  }
  if (observer_ && bytes > 0) observer_->CopyStarted(bytes);
  std::atomic<std::uint64_t> copied = 0;
  const CopyProgress progress = [&](std::uint64_t more) {
    const std::uint64_t done = copied.fetch_add(more) + more;
    if (observer_) observer_->BytesCopied(done, bytes);
  };
  std::vector<OutputWrite> writes(copies_.size());
  ParallelFor(static_cast<int>(copies_.size()), ThreadsFor(control_.threads, count_), [&](int c) {
    if (!copy_due_[At(c)] || (control_.cancel && control_.cancel->load())) return;
    const AssetFile& file = copies_[At(c)];
    FileInfo written;
    OutputWrite& write = writes[At(c)];
    // Where the output folder held nothing of that name (or of its first
    // folder) when the run began, the copy is made in place, without a
    // look first; a run that dies meanwhile left its name among the begun.
    const bool may_exist =
        copied_before_.contains(file.name) ||
        existing_.MayHold(std::string_view(file.name).substr(0, file.name.find('/')));
    write.ok = ReplaceFileWithCopy(fs_, writer_->PathOf(file.name), file.source, progress,
                                   &write.done, &write.error, may_exist, &written);
    write.stamp = StampOf(written);
  });
  if (control_.cancel && control_.cancel->load()) return Stop(RunStatus::kCancelled);
  for (std::size_t c = 0; c < copies_.size(); ++c) {
    const AssetFile& file = copies_[c];
    ++outcome_.filesCopied;
    if (!copy_due_[c]) {
      ++outcome_.filesCopiedUpToDate;
      writer_->Keep(copied_before_[file.name]);
      continue;
    }
    OutputWrite& write = writes[c];
    if (!write.ok && write.error.path == file.source) {
      // The file went, or cannot be read, since it was listed: its copy,
      // if it has one, stays until the next run looks again.
      --outcome_.filesCopied;
      Note(count_, {NoteKind::kUnreadable, file.source, {}, {}, write.error.reason});
      if (const auto before = copied_before_.find(file.name); before != copied_before_.end())
        writer_->Keep(before->second);
      continue;
    }
    if (!write.ok) return Stop(RunStatus::kPageWriteFailed, {}, std::move(write.error));
    writer_->Count(write.done);
    writer_->Keep({file.name, write.stamp, StaleRule::kCopy, file.identity});
    outcome_.copiedNames.push_back(file.name);
  }
  return true;
}

void SiteRun::CheckLink(int article, const std::string& page, std::string_view address) {
  std::optional<std::string> name = LocalLinkName(address, site_path_);
  if (!name || name->empty()) return;
  if (made_names_.empty()) {
    // What the run makes, gathered once the first link needs it.
    for (int i = 0; i < count_; ++i)
      if (State(i).standing == RecordedArticle::Outcome::kPage) made_names_.insert(Entry(i).page);
    for (const AssetFile& file : copies_) made_names_.insert(file.name);
    made_names_.insert(index_name_);
  }
  if (made_names_.contains(*name) ||
      std::ranges::any_of(outputs_, [&](const std::unique_ptr<SiteOutput>& output) {
        return output->Claims(*name);
      }))
    return;
  links_to_check_.push_back({article, page, std::string(address), std::move(*name)});
}

void SiteRun::CheckLinks() {
  // The links that name nothing the run made may name a file someone put
  // into the output folder: that is looked at now, once all is written.
  for (const auto& [path, address] : template_links_) CheckLink(count_, path, address);
  std::set<std::pair<std::string, std::string>> noted;
  for (LinkToCheck& link : links_to_check_) {
    if (fs_.Identify(writer_->PathOf(link.name)).kind != FileKind::kMissing) continue;
    if (!noted.insert({link.page, link.address}).second) continue;
    Note(link.article, {NoteKind::kBrokenLink, std::move(link.page), std::move(link.address)});
  }
  links_to_check_ = {};
}

}  // namespace bm
