// The file helpers every other part of the program stands on: folders,
// text files and folder listings, each on the file system it is handed.
//
// Paths use "/" between names (path.h). Names are found without regard to
// letter case: a path whose exact spelling is absent is mapped onto what
// exists on disk (ResolvePath), so "articletemplates" reaches the
// "ArticleTemplates" folder. A file that is created or replaced keeps its
// exact name inside the resolved folder (ResolveFolderOf).
#ifndef BRINDLEMARK_WORKSPACE_FILE_HELPERS_H_
#define BRINDLEMARK_WORKSPACE_FILE_HELPERS_H_

#include <string>
#include <string_view>
#include <vector>

#include "workspace/file_system.h"
#include "workspace/path.h"

namespace bm {

/// Creates the one folder that `path` names; its parent must exist. A folder
/// that exists already (in any letter case), and every failure, are ignored.
void MakeFolder(FileSystem& fs, const std::string& path);

/// Deletes one file (found without regard to case). False, with *err when
/// given, when it could not be deleted.
bool DeleteFile(FileSystem& fs, const std::string& path, FileError* err = nullptr);

/// The whole text file (found without regard to case), each line end (CR
/// LF, a lone CR or a lone LF) written as CR LF and the one closing the
/// file dropped. False with *err when it cannot be read.
bool ReadTextFile(FileSystem& fs, const std::string& path, std::string* text, FileError* err);
/// The file's bytes exactly as stored (found without regard to case).
bool ReadFileBytes(FileSystem& fs, const std::string& path, std::string* bytes, FileError* err);
/// The line-end rule of ReadTextFile applied to a file's bytes.
std::string NormalizeLineEnds(std::string_view bytes);
/// NormalizeLineEnds' text without a copy where it can: a view into `bytes`
/// when their line ends are all CR LF already, otherwise into *storage,
/// which then holds the text.
std::string_view NormalizedLineEnds(std::string_view bytes, std::string* storage);

/// `path` with its folder found without regard to case and its last name
/// kept exactly: where a file of that name is to be created or replaced.
std::string ResolveFolderOf(FileSystem& fs, const std::string& path);

/// The paths of the files directly in `folder` whose names match `pattern`
/// ("*" any run, "?" any one character, letter case ignored), each the
/// folder as given followed by the name. Folders are never listed; hidden
/// files are. The entries come in one fixed order (CaseBlindLess). A
/// missing folder gives none. When the folder exists but cannot be listed,
/// none either, and *err (if given) says why. Entries that match but are
/// neither files nor folders (a pipe, a device, a broken link) go to
/// *others, when given.
std::vector<std::string> FindFiles(FileSystem& fs, const std::string& folder,
                                   std::string_view pattern, FileError* err = nullptr,
                                   std::vector<std::string>* others = nullptr);

/// Whether `name` matches the wildcard `pattern`, without regard to case.
bool MatchesPattern(std::string_view name, std::string_view pattern);

/// `path` with each name mapped onto the entry that exists on disk: the
/// exact spelling first, else among the names equal without regard to case
/// the one whose bytes sort first. From the first name that matches nothing
/// on, the rest is kept as given. Its own work grows with the path's length;
/// each name other than "." and ".." costs a look-up.
std::string ResolvePath(FileSystem& fs, std::string_view path);

/// The folder `path` names as spelt on disk (ResolvePath), or when it is not
/// there the nearest folder above it that is; "/" when none is, and "" for a
/// relative path none of whose folders exists.
std::string NearestExistingFolder(FileSystem& fs, std::string_view path);

/// True when anything (file or folder) exists at `path`, in any letter case.
bool PathExists(FileSystem& fs, const std::string& path);
/// True when a folder (or a link to one) is at `path`, in any letter case.
bool FolderExists(FileSystem& fs, const std::string& path);
/// True when a file, not a folder, exists at `path` (in any letter case)
/// and is not hidden (its name does not start with ".").
bool FileExists(FileSystem& fs, const std::string& path);

}  // namespace bm

#endif  // BRINDLEMARK_WORKSPACE_FILE_HELPERS_H_
