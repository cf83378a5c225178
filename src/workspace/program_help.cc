/*
 * Keeps each program's options and notes in one constant table and renders it three ways: wrapped
 * plain text for `--help`, the usage and version lines, and troff `.TP` paragraphs for the manual
 * pages. OptionSpecs turns the same tables into the parser's specs, so what is parsed and what is
 * documented come from one list. Wrap and OptionNames feed HelpText, and Troff feeds
 * ManPageOptions. OptionSpecs tells the programs apart by the address of the ProgramHelp record,
 * so callers pass the references that WindowProgramHelp and BuildCommandHelp return, not copies.
 */
#include "workspace/program_help.h"

#include <algorithm>
#include <vector>

#include "workspace/version.h"

namespace bm {
namespace {

// Widest line Wrap starts a new line to avoid; a single word longer than the room is still placed
// whole on a line of its own.
constexpr std::size_t kColumns = 79;
// Column where option descriptions start: "  --app-folder DIR  " is exactly 20 characters, so its
// text still begins on the same line.
constexpr std::size_t kTextColumn = 20;

// Shared by both tables, so each program lists help and version last.
constexpr OptionHelp kHelpOption = {{.name = "--help", .shortName = "-h"}, {},
                                    "show this help and exit"};
constexpr OptionHelp kVersionOption = {{.name = "--version"}, {}, "show the version and exit"};

// The order here is the order of the `--help` lines, of the manual page's paragraphs and of the
// specs OptionSpecs returns.
constexpr OptionHelp kBuildOptions[] = {
    {{.name = "--app-folder", .value = "a folder"},
     "DIR",
     "the application folder, whose ArticleTemplates and IndexTemplates folders hold the "
     "templates that the project's templates are found in (default: the folder that holds this "
     "program; for an installed copy, $XDG_DATA_HOME/brindlemark, by default "
     "~/.local/share/brindlemark)"},
    {{.name = "--quiet", .shortName = "-q"},
     {},
     "show no progress line; without it, a terminal shows one on standard error "
     "(\"brindlemark-build: 1200/10000 articles\"), erased at the end"},
    {{.name = "--full"},
     {},
     "build every page, trusting nothing of the last run (pages whose bytes do not change are "
     "still left alone)"},
    {{.name = "--keep-stale"},
     {},
     "keep the pages of articles that are gone, as the project option KeepStalePages=True does"},
    {{.name = "--serve"},
     {},
     "after building, serve the site on 127.0.0.1 (this machine only), print its address, and "
     "build it again whenever an article, a template or the project file changes; open pages "
     "reload by themselves. Runs until Ctrl+C"},
    {{.name = "--port", .value = "a port number"},
     "N",
     "the port to serve on with --serve; when it is taken, the command stops with exit status 2, "
     "having built nothing "
     "(default: 8642, or the next free port when that one is taken)"},
    {{.name = "--watch"}, {}, "build again on changes, as --serve does, without serving"},
    {{.name = "--publish"},
     {},
     "after building, make the project's destination (PublishTo= in the project file: a folder "
     "here or mounted) equal to the output folder: only changed files are sent, each under a "
     "temporary name renamed into place, linked files before the pages and the index page last; "
     "then the files the site no longer has are removed, only ever those an earlier publish put "
     "there"},
    {{.name = "--dry-run"},
     {},
     "list what a publish would upload and remove, and change nothing (with --publish)"},
    {{.name = "--max-deletes", .value = "a number"},
     "N",
     "stop a publish before it changes anything when more than N files would be removed "
     "(default: 256)"},
    kHelpOption,
    kVersionOption,
};

// Only these two are declared, so only they appear in the window program's help and specs.
constexpr OptionHelp kWindowOptions[] = {kHelpOption, kVersionOption};

const ProgramHelp kBuildHelp = {
    "brindlemark-build",
    "[OPTION]... PROJECT_FILE",
    "Builds the site of a Brindlemark project file (*.bkx) without windows: one page per "
    "article of the project's input folder and the index page, written into the project's "
    "output folder.",
    kBuildOptions,
    "Ctrl+C stops the run after the page in progress; the pages written so far are whole, the "
    "index page is not updated, and the exit status is 130. With --serve or --watch, Ctrl+C "
    "after the first build ends the command with status 0.\n"
    "\n"
    "Exit status: 0 when the site was built (and published), 1 when the run or the publish "
    "stopped with a message, 2 when the "
    "command line or the project file is wrong (or the port given with --port is taken), 130 "
    "when Ctrl+C stopped the run.\n"
    "\n"
    "A run reads and writes only what changed since the last run of the same input and output "
    "folders, as its record in $XDG_CACHE_HOME/brindlemark (by default ~/.cache/brindlemark) "
    "tells; the pages it wrote for articles that are gone are removed, unless changed since.",
};

// Empty notes make HelpText add no paragraphs after the options.
const ProgramHelp kWindowHelp = {
    "brindlemark",
    "[OPTION]... [PROJECT_FILE]",
    "Turns a folder of plain-text articles into a small static web site, through article and "
    "index templates chosen in its window. PROJECT_FILE (*.bkx) is opened as File > Open opens "
    "it. Qt's own options (such as -style NAME) are taken as well.",
    kWindowOptions,
    "",
};

// `text` in lines of at most kColumns, each after `indent` spaces; the
// first line after `first` instead, when it leaves room.
std::string Wrap(std::string_view text, std::size_t indent, std::string first = {}) {
  std::string out;
  // Pads `first` out to the indent: "  -q, --quiet  " (15 characters) with indent 20 gets 5
  // spaces, so its text starts at column 20.
  std::string line = first + std::string(indent - std::min(indent, first.size()), ' ');
  // A lead wider than the indent takes a line of its own, and the text starts on the next line at
  // the indent.
  if (first.size() > indent) {
    out = first + "\n";
    line = std::string(indent, ' ');
  }
  // True while the line holds only its indent, so the first word always goes in even when it alone
  // overflows; this also stops an endless loop on a very long word.
  bool empty = true;
  std::size_t start = 0;
  while (start < text.size()) {
    // Splits only on single spaces; a line break inside `text` is not treated as a break, so
    // HelpText splits notes at blank lines before wrapping.
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(start, end - start);
    start = end + 1;
    // Counts the joining space: with a line of 75 characters, a 4-letter word gives 80 > 79, so
    // the line is emitted and the word starts the next one.
    if (!empty && line.size() + 1 + word.size() > kColumns) {
      out += line + "\n";
      line = std::string(indent, ' ');
      empty = true;
    }
    if (!empty) line += ' ';
    line += word;
    empty = false;
  }
  // Always ends in a newline; for empty text with indent 0 the result is just "\n".
  return out + line + "\n";
}

// "-q, --quiet" or "--app-folder DIR".
std::string OptionNames(const OptionHelp& option) {
  std::string names;
  if (!option.spec.shortName.empty()) names = std::string(option.spec.shortName) + ", ";
  names += option.spec.name;
  if (!option.valueName.empty()) names += " " + std::string(option.valueName);
  return names;
}

// Troff text: a backslash doubled, a hyphen as a minus sign.
std::string Troff(std::string_view text) {
  std::string out;
  for (const char c : text) {
    // In troff, "\e" prints a backslash, and "\-" gives the minus sign the comment above names.
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
  }
  // A line may not begin with a control character.
  if (!out.empty() && (out.front() == '.' || out.front() == '\'')) out.insert(0, "\\&");
  return out;
}

}  // namespace

const ProgramHelp& WindowProgramHelp() { return kWindowHelp; }
const ProgramHelp& BuildCommandHelp() { return kBuildHelp; }

// Each vector is built on its first call, with initialization that the language makes thread-safe,
// and lives to program exit, so the spans never dangle.
std::span<const OptionSpec> OptionSpecs(const ProgramHelp& help) {
  // Both tables live as long as the program.
  static const std::vector<OptionSpec> build = [] {
    std::vector<OptionSpec> specs;
    for (const OptionHelp& option : kBuildOptions) specs.push_back(option.spec);
    return specs;
  }();
  static const std::vector<OptionSpec> window = [] {
    std::vector<OptionSpec> specs;
    for (const OptionHelp& option : kWindowOptions) specs.push_back(option.spec);
    return specs;
  }();
  // Any record other than kBuildHelp, including a copy of it, gets the window program's specs.
  return &help == &kBuildHelp ? std::span<const OptionSpec>(build)
                              : std::span<const OptionSpec>(window);
}

std::string UsageLine(const ProgramHelp& help) {
  return "Usage: " + std::string(help.program) + " " + std::string(help.synopsis) + "\n";
}

std::string HelpText(const ProgramHelp& help) {
  // Each option's lead is "  " + names + "  ", which is the pattern the test looks for in the
  // help.
  std::string text = UsageLine(help) + "\n" + Wrap(help.summary, 0) + "\nOptions:\n";
  for (const OptionHelp& option : help.options)
    text += Wrap(option.text, kTextColumn, "  " + OptionNames(option) + "  ");
  std::string_view notes = help.notes;
  // Notes are split at blank lines; each paragraph is wrapped on its own and preceded by an empty
  // line.
  while (!notes.empty()) {
    const std::size_t end = notes.find("\n\n");
    text += "\n" + Wrap(notes.substr(0, end), 0);
    // When no blank line is left, `end` is npos, so the substr above took the rest and the loop
    // ends.
    notes = end == std::string_view::npos ? std::string_view() : notes.substr(end + 2);
  }
  return text;
}

std::string VersionText(const ProgramHelp& help) {
  // Both programs report the same kVersionText and differ only in the program name.
  return std::string(help.program) + " " + std::string(kVersionText) + "\n";
}

std::string ManPageOptions(const ProgramHelp& help) {
  std::string man;
  for (const OptionHelp& option : help.options) {
    // `.TP` takes the next line as the tag (bold names, italic value) and the line after it as the
    // indented description.
    man += ".TP\n";
    if (!option.spec.shortName.empty())
      man += "\\fB" + Troff(option.spec.shortName) + "\\fR, ";
    man += "\\fB" + Troff(option.spec.name) + "\\fR";
    if (!option.valueName.empty()) man += " \\fI" + Troff(option.valueName) + "\\fR";
    man += "\n" + Troff(option.text) + "\n";
  }
  return man;
}

}  // namespace bm
