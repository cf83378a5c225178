#include "generator/asset_files.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <utility>

#include "generator/article_kinds.h"
#include "workspace/file_helpers.h"
#include "workspace/private_names.h"
#include "workspace/path.h"
#include "workspace/text.h"

namespace bm {
namespace {

class AssetWalk {
 public:
  AssetWalk(FileSystem& fs, const std::string& input_folder, const std::string& output_folder)
      : fs_(fs), real_input_(fs.RealPath(input_folder)) {
    const FileInfo output = fs.Identify(output_folder);
    if (output.kind == FileKind::kDirectory) output_ = {output.device, output.inode};
  }

  AssetListing Walk(const std::string& input_folder) {
    if (!real_input_.empty()) Folder(input_folder, "", true);
    std::ranges::sort(listing_.files, {}, &AssetFile::name);
    return std::move(listing_);
  }

 private:
  using FolderId = std::pair<std::uint64_t, std::uint64_t>;  // device, inode

  // The folder at `path`, whose entries go under `prefix` in the output
  // folder ("" or "img/").
  void Folder(const std::string& path, const std::string& prefix, bool top) {
    const FileInfo self = fs_.Identify(path);
    // Walked once, however many links lead to it; never the output folder.
    if (!walked_.insert({self.device, self.inode}).second) return;
    if (output_ && *output_ == FolderId{self.device, self.inode}) return;
    std::vector<DirEntry> entries;
    FileError error;
    if (!fs_.ListDir(path, &entries, &error)) {
      if (!top) listing_.unlisted.push_back(std::move(error));
      return;
    }
    const std::unique_ptr<FolderLooks> looks = fs_.LookIn(path);
    for (const DirEntry& entry : entries) {
      // The folder's own articles are the run's to look at, not the walk's.
      if (IsPrivateFileName(entry.name) ||
          (top && entry.kind == FileKind::kFile && IsArticleFileName(entry.name)))
        continue;
      const std::string entry_path = JoinPath(path, entry.name);
      FileInfo info = looks->Identify(entry.name, false);
      std::string source = entry_path;
      if (info.link) {
        source = fs_.RealPath(entry_path);
        if (source.empty()) continue;  // leads nowhere
        if (!IsInsideFolder(source, real_input_) && source != real_input_) {
          listing_.linksOut.push_back(entry_path);
          continue;
        }
        info = fs_.Identify(source);
      }
      if (info.kind == FileKind::kDirectory) {
        Folder(source, prefix + entry.name + "/", false);
      } else if (info.kind == FileKind::kFile) {
        if (IsArticleFileName(entry.name)) {
          if (!top) ++listing_.articlesInSubfolders;
          continue;
        }
        listing_.files.push_back(
            {prefix + entry.name, std::move(source), {info.size, info.mtimeNs, info.inode}});
      }
    }
  }

  FileSystem& fs_;
  const std::string real_input_;
  std::optional<FolderId> output_;
  std::set<FolderId> walked_;
  AssetListing listing_;
};

// `path` with "%XX" decoded; a "%" not followed by two hex digits stays.
std::string PercentDecoded(std::string_view path) {
  std::string decoded;
  decoded.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    const int high = i + 2 < path.size() ? HexDigitValue(path[i + 1]) : -1;
    const int low = high >= 0 ? HexDigitValue(path[i + 2]) : -1;
    if (path[i] == '%' && low >= 0) {
      decoded += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      decoded += path[i];
    }
  }
  return decoded;
}

bool HasScheme(std::string_view address) {
  // RFC 3986: a letter, then letters, digits, "+", "-" or ".", then ":".
  if (address.empty() || !std::isalpha(static_cast<unsigned char>(address[0]))) return false;
  for (const char c : address.substr(1)) {
    if (c == ':') return true;
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
      return false;
  }
  return false;
}

}  // namespace

AssetListing ListAssetFiles(FileSystem& fs, const std::string& input_folder,
                            const std::string& output_folder) {
  return AssetWalk(fs, input_folder, output_folder).Walk(input_folder);
}

std::optional<std::string> LocalLinkName(std::string_view address, std::string_view site_path) {
  // Spaces around an attribute's value are no part of the address.
  while (!address.empty() && std::isspace(static_cast<unsigned char>(address.front())))
    address.remove_prefix(1);
  while (!address.empty() && std::isspace(static_cast<unsigned char>(address.back())))
    address.remove_suffix(1);
  if (address.empty() || address.front() == '#' || address.starts_with("//") ||
      address.starts_with("\\\\") || HasScheme(address))
    return std::nullopt;
  address = address.substr(0, address.find_first_of("?#"));
  if (address.empty()) return std::nullopt;  // this page, with a query
  std::string path = PercentDecoded(address);
  if (path.find('\0') != std::string::npos) return std::nullopt;
  if (path.starts_with('/')) {
    // From the server's root: local when under the site's own path.
    std::string root(site_path.empty() ? "/" : site_path);
    if (!root.ends_with('/')) root += '/';
    if (!path.starts_with(root) && path + "/" != root) return std::nullopt;
    path.erase(0, std::min(path.size(), root.size()));
  }
  // "." and ".." taken away; one that climbs above the folder is no name in it.
  path.erase(0, path.find_first_not_of('/'));  // "//x" left by the root's "/" is "x"
  std::string name = LexicallyNormal(path);
  if (name == ".." || name.starts_with("../")) return std::nullopt;
  if (name == ".") name.clear();
  return name;
}

std::optional<AssetFile> TemplateAssetFile(FileSystem& fs, const std::string& template_path,
                                           std::string_view address) {
  const std::optional<std::string> name = LocalLinkName(address, "");
  if (!name || name->empty() || name->starts_with('/')) return std::nullopt;
  // Every name on the way is the template folder's own to publish.
  for (std::string_view rest = *name; !rest.empty();) {
    const std::size_t slash = rest.find('/');
    if (IsPrivateFileName(rest.substr(0, slash))) return std::nullopt;
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  }
  const std::string folder = fs.RealPath(FolderOf(template_path));
  if (folder.empty()) return std::nullopt;
  const std::string source = fs.RealPath(JoinPath(folder, *name));
  if (source.empty() || !IsInsideFolder(source, folder)) return std::nullopt;
  const FileInfo info = fs.Identify(source);
  // Articles are never published this way, nor the folder's own templates.
  const std::string file = FileNameOf(*name);
  const std::size_t dot = file.rfind('.');
  const bool template_name = name->find('/') == std::string::npos &&
                             dot != std::string::npos &&
                             CaseBlindCompare(file.substr(dot + 1, 2), "ht") == 0;
  if (info.kind != FileKind::kFile || IsArticleFileName(file) || template_name)
    return std::nullopt;
  return AssetFile{*name, source, {info.size, info.mtimeNs, info.inode}};
}

}  // namespace bm
