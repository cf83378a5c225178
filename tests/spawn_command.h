// Starts the built brindlemark-build command from a test, its standard
// output and error caught in files, and its build records kept in the
// test's own folder rather than the user's cache.
#ifndef BRINDLEMARK_TESTS_SPAWN_COMMAND_H_
#define BRINDLEMARK_TESTS_SPAWN_COMMAND_H_

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/temp_dir.h"

extern char** environ;

namespace bm::testing {

/// Starts BRINDLEMARK_BUILD_COMMAND with `args`, writing its standard output
/// to `out` and its standard error to `err`, with XDG_CACHE_HOME set to
/// `dir`/cache. The process's id, or -1 when it could not be started.
inline pid_t SpawnBuildCommand(const TempDir& dir, std::vector<std::string> args,
                               const std::string& out, const std::string& err) {
  args.insert(args.begin(), BRINDLEMARK_BUILD_COMMAND);
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<std::string> variables = {"XDG_CACHE_HOME=" + (dir / "cache")};
  for (char** v = environ; *v; ++v)
    if (!std::string_view(*v).starts_with("XDG_CACHE_HOME=")) variables.emplace_back(*v);
  std::vector<char*> env;
  for (std::string& v : variables) env.push_back(v.data());
  env.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

}  // namespace bm::testing

#endif  // BRINDLEMARK_TESTS_SPAWN_COMMAND_H_
