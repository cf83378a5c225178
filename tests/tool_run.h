// Runs an external checking tool (xmllint, Python with feedparser) from a
// test and gives back its exit code and output.
#ifndef BRINDLEMARK_TESTS_TOOL_RUN_H_
#define BRINDLEMARK_TESTS_TOOL_RUN_H_

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace bm::testing {

struct ToolResult {
  int exitCode = -1;
  std::string output;  // standard output and standard error
};

/// `text` as one word for the shell.
inline std::string ShellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

/// Runs `command` with /bin/sh and waits for it.
inline ToolResult RunTool(const std::string& command) {
  ToolResult result;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    result.output.append(buffer, n);
  const int status = ::pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

/// The first Python 3 that can import feedparser (Debian's python3-feedparser
/// is installed for the system's /usr/bin/python3), or empty.
inline std::string PythonWithFeedparser() {
  for (const char* python : {"/usr/bin/python3", "python3"})
    if (RunTool(std::string(python) + " -c 'import feedparser'").exitCode == 0) return python;
  return {};
}

inline bool HasXmllint() { return RunTool("xmllint --version").exitCode == 0; }

}  // namespace bm::testing

#endif  // BRINDLEMARK_TESTS_TOOL_RUN_H_
