// Where the program keeps its working folders.
//
// A build folder or a portable copy keeps them beside its executable, as it
// always has. An installed copy never writes there: it is recognised by the
// example site installed beside it as read-only data
// (<executable folder>/../share/brindlemark/examples, the "../share" being
// the install layout's data folder seen from its program folder), and keeps
// its working folders in the user's data folder instead,
// $XDG_DATA_HOME/brindlemark (by default ~/.local/share/brindlemark),
// seeded from that example site.
#ifndef BRINDLEMARK_WORKSPACE_APP_LOCATION_H_
#define BRINDLEMARK_WORKSPACE_APP_LOCATION_H_

#include <string>
#include <string_view>

#include "workspace/file_system.h"

namespace bm {

/// What decides the application folder: gathered from the running process
/// by ProcessAppLocationInputs, written out by tests.
struct AppLocationInputs {
  std::string executableFolder;  // the folder that holds the running executable
  std::string xdgDataHome;       // $XDG_DATA_HOME; "" when unset
  std::string home;              // the user's home folder; "" when unknown
  std::string xdgCacheHome = {};  // $XDG_CACHE_HOME; "" when unset
};

struct AppLocation {
  /// The application folder, ending in "/"; "" when an installed copy finds
  /// neither an absolute $XDG_DATA_HOME nor an absolute home folder.
  std::string folder;
  /// An installed copy's example site, ending in "/"; "" for a build folder
  /// or a portable copy.
  std::string examples;

  bool installed() const { return !examples.empty(); }
};

/// The install layout's data folder seen from its program folder ("../share"
/// for the usual bin and share), as the build was configured.
extern const std::string_view kDataFolderFromProgramFolder;

/// Where an installed copy's example site is, for an executable in
/// `executable_folder`: `data_from_program` followed from there, then
/// "brindlemark/examples", ending in "/". "." and ".." steps are taken on
/// the text, so the result holds none.
std::string InstalledExamplesFolder(
    std::string_view executable_folder,
    std::string_view data_from_program = kDataFolderFromProgramFolder);

/// Decides the application folder: the user's data folder when the
/// installed example site exists (as a folder) beside the executable, else
/// the executable's folder. Only looks; writes nothing.
AppLocation LocateAppFolder(FileSystem& fs, const AppLocationInputs& inputs);

/// Creates `folder` and every missing folder above it. True when `folder`
/// is a folder afterwards; otherwise *err (when given) says what failed.
bool MakeFolders(FileSystem& fs, std::string_view folder, FileError* err = nullptr);

/// Copies the example site's files into the application folder's Input,
/// ArticleTemplates and IndexTemplates folders, each only when that folder
/// (found without regard to case) is absent or holds nothing at all; an
/// absent one is created. A file that exists is never overwritten, and
/// every failure is passed over: the program starts without the examples.
void SeedAppFolder(FileSystem& fs, std::string_view app_folder, std::string_view examples);

/// Decides the application folder and, for an installed copy, creates it
/// (with its parents) and seeds it from the example site. The folder chosen,
/// ending in "/"; "" when none could be decided (then nothing is written)
/// or an installed copy's folder could not be created (then *err, when
/// given, names the folder that failed and why).
std::string PrepareAppFolder(FileSystem& fs, const AppLocationInputs& inputs,
                             FileError* err = nullptr);

/// Where runs keep their build records: $XDG_CACHE_HOME/brindlemark when
/// that is absolute, else ~/.cache/brindlemark; "" when neither can be
/// decided (runs then keep no record).
std::string RecordFolder(const AppLocationInputs& inputs);

/// The inputs of the running process: the folder of /proc/self/exe,
/// $XDG_DATA_HOME, and $HOME (when unset, the account's home folder).
AppLocationInputs ProcessAppLocationInputs();

}  // namespace bm

#endif  // BRINDLEMARK_WORKSPACE_APP_LOCATION_H_
