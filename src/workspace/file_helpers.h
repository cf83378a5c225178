// The file helpers every other part of the program stands on: folders,
// text files, file names and folder listings, each on the file system it is
// handed.
//
// Paths use "/" between names. Names are found without regard to letter case:
// a path whose exact spelling is absent is mapped onto what exists on disk
// (ResolvePath), so "articletemplates" reaches the "ArticleTemplates" folder.
// A file that is created or replaced keeps its exact name inside the
// resolved folder.
#ifndef BRINDLEMARK_WORKSPACE_FILE_HELPERS_H_
#define BRINDLEMARK_WORKSPACE_FILE_HELPERS_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "workspace/file_system.h"

namespace bm {

inline constexpr char kPathSeparator = '/';

/// Creates the one folder that `path` names; its parent must exist. A folder
/// that exists already (in any letter case), and every failure, are ignored.
void MakeFolder(FileSystem& fs, const std::string& path);

/// Deletes one file. False when it could not be deleted, for any reason.
bool DeleteFile(FileSystem& fs, const std::string& path);
/// As above; on failure *err holds the system's reason.
bool DeleteFile(FileSystem& fs, const std::string& path, std::string* err);

/// The whole text file, each line end (CR LF, a lone CR or a lone LF)
/// written as CR LF and the one closing the file dropped. "" when anything
/// fails.
std::string ReadTextFile(FileSystem& fs, const std::string& path);
/// As above, but tells a failed read (false, *err the system's reason) from
/// an empty file.
bool ReadTextFile(FileSystem& fs, const std::string& path, std::string* text, std::string* err);
/// The file's bytes exactly as stored (found without regard to case).
/// False with *err (the system's reason) when it cannot be read.
bool ReadFileBytes(FileSystem& fs, const std::string& path, std::string* bytes,
                   std::string* err);
/// The line-end rule of ReadTextFile applied to a file's bytes.
std::string NormalizeLineEnds(std::string_view bytes);

/// Creates or replaces the file `path` (its folder found without regard to
/// case, its name kept exactly) and writes `text` as it stands.
bool WriteTextFile(FileSystem& fs, const std::string& path, std::string_view text,
                   std::string* err);
/// As WriteTextFile, with the text given as pieces written one after another.
bool WriteTextFilePieces(FileSystem& fs, const std::string& path,
                         std::span<const std::string_view> pieces, std::string* err);
/// As WriteTextFile, but through a temporary file renamed over the old one
/// once complete, so a failure leaves the old file whole.
bool ReplaceTextFile(FileSystem& fs, const std::string& path, std::string_view text,
                     std::string* err);

/// What follows the last "/" of `path`; the whole path when it holds no "/"
/// or its only "/" is the first character.
std::string FileNameOf(std::string_view path);

/// The paths of the files directly in `folder` (with `recurse`, also in
/// every folder below it) whose names match `pattern` ("*" any run, "?" any
/// one character, letter case ignored). Folders are never listed; hidden
/// files are. Each folder's entries come in one fixed order (CaseBlindLess).
/// A missing folder gives none. When a folder exists but cannot be listed,
/// its files are left out and *err (if given) says why. Entries that match
/// but are neither files nor folders (a pipe, a device, a broken link) go to
/// *others, when given.
std::vector<std::string> FindFiles(FileSystem& fs, std::string folder, bool recurse,
                                   std::string_view pattern, std::string* err = nullptr,
                                   std::vector<std::string>* others = nullptr);

/// The subfolders of `folder` (with `recurse`, of every folder below it:
/// first the folder's own, then each one's complete list). Entries are
/// judged by their attribute word (IsSubfolderAttribute); links are never
/// followed.
std::vector<std::string> ListSubfolders(FileSystem& fs, std::string folder, bool recurse,
                                        std::string* err = nullptr);

/// The attribute rule of ListSubfolders: a value over 255 is never a
/// subfolder; otherwise, less 32 when 32 or more, a subfolder when above 15.
bool IsSubfolderAttribute(unsigned attributes);

/// Whether `name` matches the wildcard `pattern`, without regard to case.
bool MatchesPattern(std::string_view name, std::string_view pattern);

/// `path` with each name mapped onto the entry that exists on disk: the
/// exact spelling first, else among the names equal without regard to case
/// the one whose bytes sort first. From the first name that matches nothing
/// on, the rest is kept as given. Its own work grows with the path's length;
/// each name other than "." and ".." costs a look-up.
std::string ResolvePath(FileSystem& fs, std::string_view path);

/// True when anything (file or folder) exists at `path`, in any letter case.
bool PathExists(FileSystem& fs, const std::string& path);
/// True when a file, not a folder, exists at `path` (in any letter case) and
/// is neither hidden nor a system file.
bool FileExists(FileSystem& fs, const std::string& path);

/// `folder` and `name` joined with one "/" between them.
std::string JoinPath(std::string_view folder, std::string_view name);

}  // namespace bm

#endif  // BRINDLEMARK_WORKSPACE_FILE_HELPERS_H_
