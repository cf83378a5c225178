// The site's other files: every file of the input folder and its
// subfolders that is not an article (images, styles, downloads, a CNAME)
// is copied to the same place in the output folder, and so is a file a
// template links to that sits beside the template. Here they are found;
// the run claims their names and copies them (site_outputs.cc).
#ifndef BRINDLEMARK_GENERATOR_ASSET_FILES_H_
#define BRINDLEMARK_GENERATOR_ASSET_FILES_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generator/build_record.h"
#include "workspace/file_system.h"

namespace bm {

/// One file the site copies.
struct AssetFile {
  /// Where it goes: its path under the output folder, "/" between folders.
  std::string name;
  /// The file copied, every link on the way followed.
  std::string source;
  FileIdentity identity;  // of the source, as the listing saw it
};

/// What a walk of the input folder found.
struct AssetListing {
  std::vector<AssetFile> files;  // in byte order of their names
  /// Article files ("*.txt", "*.md") in subfolders: articles are read from
  /// the input folder itself only, so these are never published.
  int articlesInSubfolders = 0;
  /// Links whose target is outside the input folder, by path: never read.
  std::vector<std::string> linksOut;
  /// Subfolders that could not be listed, with why.
  std::vector<FileError> unlisted;
};

/// The files of `input_folder` (as the system spells it) and its subfolders
/// that the site copies: every regular file but the articles of the folder
/// itself (IsArticleFileName), article files in subfolders, private names
/// (IsPrivateFileName: hidden files and folders, editors' files, project
/// files) and the folder `output_folder` when it lies inside. A link whose
/// target lies inside the input folder is copied as the file it names
/// (a folder it names is walked, once); one that leads outside is listed in
/// linksOut and never followed.
AssetListing ListAssetFiles(FileSystem& fs, const std::string& input_folder,
                            const std::string& output_folder);

/// The file a template at `template_path` links to by the relative address
/// `address` (already without query and fragment), when it sits beside the
/// template, in its folder or a subfolder there: its name under the output
/// folder and the file, or nothing. Links leading out of the template's
/// folder, and private names, are never taken.
std::optional<AssetFile> TemplateAssetFile(FileSystem& fs, const std::string& template_path,
                                           std::string_view address);

/// `address` (a link's target as written in a page at the top of the
/// output folder) as a name under the output folder, "/" between folders:
/// without query and fragment, "%XX" decoded, "." and ".." taken away.
/// Nothing for what is not a local file's address: one with a scheme
/// ("https:", "mailto:"), a leading "//", only a fragment, an empty one,
/// or one that leads above the folder. "" names the output folder itself.
/// `site_path` is the path of the
/// site's home page URL ("/blog/"): an address from the root ("/x") is
/// local when it lies under it.
std::optional<std::string> LocalLinkName(std::string_view address, std::string_view site_path);

}  // namespace bm

#endif  // BRINDLEMARK_GENERATOR_ASSET_FILES_H_
