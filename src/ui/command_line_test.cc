/*
 * Tests the command line in two ways. ProjectFileArgument is called directly on hand-built
 * argument vectors. The built program is also spawned with --help, -h and --version under a
 * display platform that cannot open, checking that it exits with 0 and prints usage or version
 * text to standard output.
 */
#include "ui/command_line.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/temp_dir.h"

namespace bm {
namespace {

std::optional<std::string> Argument(std::vector<std::string> args) {
  // Prepends a program name, because ProjectFileArgument takes argv as main receives it; the char*
  // pointers stay valid only while args lives, which lasts through the call.
  args.insert(args.begin(), "brindlemark");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  return ProjectFileArgument(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLineTest, TheFirstArgumentThatIsNoOption) {
  EXPECT_EQ(Argument({}), std::nullopt);
  EXPECT_EQ(Argument({"/home/me/site.bkx"}), "/home/me/site.bkx");
  // An unknown option is passed over, and only the first operand counts.
  EXPECT_EQ(Argument({"--unknown", "a b.bkx", "second.bkx"}), "a b.bkx");
  EXPECT_EQ(Argument({"--", "-dash.bkx"}), "-dash.bkx");
  EXPECT_EQ(Argument({"caf\xE9.bkx"}), "caf\xE9.bkx") << "bytes as they stand";
  EXPECT_EQ(Argument({"--verbose"}), std::nullopt);
}

// Runs the built program with `arg` where no window can open: a platform
// that does not exist ends any attempt. Its exit code and standard output.
std::pair<int, std::string> RunProgram(const std::string& arg) {
  testing::TempDir dir;
  const std::string out = dir / "out";
  std::vector<std::string> args = {BRINDLEMARK_PROGRAM, arg};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The child's environment holds only these two entries: a platform name that does not exist, so
  // any attempt to open a window ends the process, and a HOME inside the temporary folder.
  std::string platform = "QT_QPA_PLATFORM=no-such-platform";
  std::string home = "HOME=" + dir.path();
  char* envp[] = {platform.data(), home.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard output goes to a file that is read back afterwards; standard error is discarded.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int code = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp) == 0) {
    int status = 0;
    // code stays -1 when the spawn fails, when waitpid fails, or when the child ends by a signal
    // instead of exiting.
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) code = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  return {code, dir.Read("out")};
}

TEST(CommandLineTest, HelpAndVersionAreAnsweredWithoutAWindow) {
  for (const char* help : {"--help", "-h"}) {
    const auto [code, out] = RunProgram(help);
    EXPECT_EQ(code, 0) << help;
    EXPECT_TRUE(out.starts_with("Usage: brindlemark [OPTION]... [PROJECT_FILE]\n")) << out;
    EXPECT_NE(out.find("--version"), std::string::npos);
  }
  const auto [code, out] = RunProgram("--version");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(out, "brindlemark 1.2\n");
}

}  // namespace
}  // namespace bm
