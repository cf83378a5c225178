/*
 * Tests ParseArguments with two specs: a flag with a short name, and a long option that takes a
 * value. Table rows cover accepted command lines with their operands and options, and refused ones
 * with their exact messages. Further cases check what is kept before a fault and how unknown
 * options are passed over.
 */
#include "workspace/arguments.h"

#include <gtest/gtest.h>

namespace bm {
namespace {

constexpr OptionSpec kOptions[] = {
    {.name = "--quiet", .shortName = "-q"},
    {.name = "--app-folder", .value = "a folder"},
};

// Prepends a program name because ParseArguments skips argv[0]. The pointers point into args,
// which lives until the call returns.
Arguments Parse(std::vector<std::string> args, UnknownOptions unknown = UnknownOptions::kRefuse) {
  args.insert(args.begin(), "program");
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  return ParseArguments(static_cast<int>(argv.size()), argv.data(), kOptions, unknown);
}

using Operands = std::vector<std::string>;

// In these rows "=" may carry an empty value or a further "=", and a repeated option keeps its
// last value. After "--", even arguments that look like options are operands.
TEST(ArgumentsTest, OptionsAndOperands) {
  const struct {
    std::vector<std::string> args;
    Operands operands;
    bool quiet;
    std::optional<std::string> folder;
  } cases[] = {
      {{}, {}, false, std::nullopt},
      {{"p.bkx"}, {"p.bkx"}, false, std::nullopt},
      {{"-q", "--app-folder", "/app", "p.bkx"}, {"p.bkx"}, true, "/app"},
      {{"p.bkx", "--quiet", "--app-folder=/a=b"}, {"p.bkx"}, true, "/a=b"},
      {{"--app-folder=", "x"}, {"x"}, false, ""},
      {{"--app-folder", "/one", "--app-folder", "/two"}, {}, false, "/two"},  // the last wins
      {{"-", "", "caf\xE9.bkx"}, {"-", "", "caf\xE9.bkx"}, false, std::nullopt},
      {{"--", "-q", "--", "--app-folder"}, {"-q", "--", "--app-folder"}, false, std::nullopt},
  };
  for (const auto& c : cases) {
    const Arguments parsed = Parse(c.args);
    const std::string row = ::testing::PrintToString(c.args);
    EXPECT_EQ(parsed.error, "") << row;
    EXPECT_EQ(parsed.operands, c.operands) << row;
    EXPECT_EQ(parsed.Has("--quiet"), c.quiet) << row;
    EXPECT_EQ(parsed.Value("--app-folder"), c.folder) << row;
  }
}

TEST(ArgumentsTest, WrongCommandLines) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--bogus", "p.bkx"}, "unknown option '--bogus'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--quiet=yes"}, "unknown option '--quiet=yes'"},  // takes no value
      {{"p.bkx", "--app-folder"}, "option '--app-folder' needs a folder"},
  };
  for (const auto& c : cases) EXPECT_EQ(Parse(c.args).error, c.error) << c.error;

  // Options read before the one at fault are kept; none after it.
  const Arguments parsed = Parse({"-q", "--bogus", "--app-folder", "/app"});
  // Parsing stopped at "--bogus", so the "--app-folder /app" after it was never read.
  EXPECT_TRUE(parsed.Has("--quiet"));
  EXPECT_FALSE(parsed.Has("--app-folder"));
}

TEST(ArgumentsTest, UnknownOptionsCanBePassedOver) {
  // Both unknown forms are dropped without taking the argument after them, so "a.bkx" stays an
  // operand.
  const Arguments parsed = Parse({"--style=fusion", "-x", "a.bkx", "-q"}, UnknownOptions::kPassOver);
  EXPECT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.operands, Operands{"a.bkx"});
  EXPECT_TRUE(parsed.Has("--quiet"));
}

}  // namespace
}  // namespace bm
