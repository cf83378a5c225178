// The program's command line: `brindlemark [PROJECT_FILE]`, which is what
// the desktop entry and a file manager call for a project file.
#ifndef BRINDLEMARK_UI_COMMAND_LINE_H_
#define BRINDLEMARK_UI_COMMAND_LINE_H_

#include <optional>
#include <string>

namespace bm {

/// The project file named by the arguments (after Qt has taken its own):
/// the first argument that is not an option, or any argument after "--",
/// exactly as its bytes stand. Nothing when there is none.
std::optional<std::string> ProjectFileArgument(int argc, char** argv);

}  // namespace bm

#endif  // BRINDLEMARK_UI_COMMAND_LINE_H_
