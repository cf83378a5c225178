// Paths as the program writes them: names joined by "/", worked on as text
// without asking the disk (ResolvePath, in file_helpers.h, asks it).
#ifndef BRINDLEMARK_WORKSPACE_PATH_H_
#define BRINDLEMARK_WORKSPACE_PATH_H_

#include <string>
#include <string_view>

namespace bm {

inline constexpr char kPathSeparator = '/';

/// `path` without empty and "." names, each ".." taking away the name
/// before it, and without a trailing "/": two spellings of one place give
/// one text. The root stays "/", and ".." above it stays there; a relative
/// path keeps the ".." it starts with, and one with no name left is ".".
std::string LexicallyNormal(std::string_view path);

/// True when `path` names something inside `folder` (both plain, as
/// LexicallyNormal gives them; not `folder` itself): "/a/b" is inside "/a",
/// "/ab" is not.
bool IsInsideFolder(std::string_view path, std::string_view folder);

/// `folder` ending in exactly the one "/" it has or is given; "" is the
/// current folder, "./".
std::string WithTrailingSlash(std::string_view folder);

/// `folder` and `name` joined with one "/" between them.
std::string JoinPath(std::string_view folder, std::string_view name);

/// What precedes the last "/" of `path`: "/" for a name in the root, "."
/// when `path` holds no "/".
std::string FolderOf(std::string_view path);

/// What follows the last "/" of `path`; the whole path when it holds no "/"
/// or its only "/" is the first character.
std::string FileNameOf(std::string_view path);

/// The folder that holds the running executable, ending in "/"; "./" when
/// the system does not say.
std::string ExecutableFolder();

/// True when `path` is a path under a folder that stays in it: names
/// between single "/", none of them empty, "." or "..", and no NUL
/// ("img/a.png", not "/a", "a//b", "../a").
bool IsPlainRelativePath(std::string_view path);

}  // namespace bm

#endif  // BRINDLEMARK_WORKSPACE_PATH_H_
