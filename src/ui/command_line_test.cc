#include "ui/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace bm {
namespace {

std::optional<std::string> Argument(std::vector<std::string> args) {
  args.insert(args.begin(), "brindlemark");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  return ProjectFileArgument(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLineTest, TheFirstArgumentThatIsNoOption) {
  EXPECT_EQ(Argument({}), std::nullopt);
  EXPECT_EQ(Argument({"/home/me/site.bkx"}), "/home/me/site.bkx");
  EXPECT_EQ(Argument({"--unknown", "a b.bkx", "second.bkx"}), "a b.bkx");
  EXPECT_EQ(Argument({"--", "-dash.bkx"}), "-dash.bkx");
  EXPECT_EQ(Argument({"caf\xE9.bkx"}), "caf\xE9.bkx") << "bytes as they stand";
  EXPECT_EQ(Argument({"--verbose"}), std::nullopt);
}

}  // namespace
}  // namespace bm
