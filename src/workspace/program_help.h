// What the two programs say about their command lines: each option once,
// with the text that `--help` shows and that the manual pages list, so the
// two cannot drift apart. The manual pages take their OPTIONS sections
// from here when they are built (src/cli/man_options.cc).
#ifndef BRINDLEMARK_WORKSPACE_PROGRAM_HELP_H_
#define BRINDLEMARK_WORKSPACE_PROGRAM_HELP_H_

#include <span>
#include <string>
#include <string_view>

#include "workspace/arguments.h"

namespace bm {

struct OptionHelp {
  OptionSpec spec;
  /// The value's name in the help ("DIR"); none for an option without one.
  std::string_view valueName;
  /// What the option does: one paragraph, wrapped where it is shown.
  std::string_view text;
};

struct ProgramHelp {
  std::string_view program;   // "brindlemark-build"
  std::string_view synopsis;  // what follows the program's name in the usage line
  std::string_view summary;   // what the program does, one paragraph
  std::span<const OptionHelp> options;
  /// Paragraphs after the options (Ctrl+C, exit status), "" for none.
  std::string_view notes;
};

/// The window program, `brindlemark`, and the headless command.
const ProgramHelp& WindowProgramHelp();
const ProgramHelp& BuildCommandHelp();

/// The options as an OptionSpec list, for ParseArguments.
std::span<const OptionSpec> OptionSpecs(const ProgramHelp& help);

/// "Usage: PROGRAM SYNOPSIS\n".
std::string UsageLine(const ProgramHelp& help);
/// What `--help` prints: the usage line, the summary, the options and the
/// notes, wrapped to 79 columns.
std::string HelpText(const ProgramHelp& help);
/// What `--version` prints: "PROGRAM 1.2\n".
std::string VersionText(const ProgramHelp& help);
/// The options as a manual page lists them: one ".TP" paragraph each.
std::string ManPageOptions(const ProgramHelp& help);

}  // namespace bm

#endif  // BRINDLEMARK_WORKSPACE_PROGRAM_HELP_H_
