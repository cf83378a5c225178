#include "workspace/program_help.h"

#include <gtest/gtest.h>

#include <sstream>

namespace bm {
namespace {

// Each program's help names every option it takes, in lines that fit 79
// columns; the manual page lists the same options from the same text.
TEST(ProgramHelpTest, HelpAndManualPageListEveryOption) {
  const struct {
    const ProgramHelp* help;
    std::vector<std::string> names;
  } cases[] = {
      {&BuildCommandHelp(),
       {"--app-folder DIR", "-q, --quiet", "--full", "--keep-stale",
        "--serve", "--port N", "--watch", "--publish", "--dry-run", "--max-deletes N",
        "-h, --help", "--version"}},
      {&WindowProgramHelp(), {"-h, --help", "--version"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.help->program));
    const std::string help = HelpText(*c.help);
    EXPECT_TRUE(help.starts_with(UsageLine(*c.help))) << help;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
    for (const std::string& name : c.names)
      EXPECT_NE(help.find("  " + name + "  "), std::string::npos) << name;
    EXPECT_EQ(OptionSpecs(*c.help).size(), c.names.size());

    const std::string man = ManPageOptions(*c.help);
    for (const OptionHelp& option : c.help->options) {
      std::string spelt;
      for (char ch : option.spec.name) spelt += ch == '-' ? std::string("\\-") : std::string(1, ch);
      EXPECT_NE(man.find("\\fB" + spelt + "\\fR"), std::string::npos) << spelt;
      // The first words of its help, as the manual page spells them.
      const std::string_view words = option.text.substr(0, option.text.find(' ', 10));
      EXPECT_NE(man.find(std::string(words)), std::string::npos) << words;
    }
  }
  EXPECT_EQ(VersionText(BuildCommandHelp()), "brindlemark-build 1.2\n");
  EXPECT_EQ(VersionText(WindowProgramHelp()), "brindlemark 1.2\n");
}

TEST(ProgramHelpTest, TheCommandsHelpSaysWhatItDoesOnCtrlC) {
  const std::string help = HelpText(BuildCommandHelp());
  EXPECT_NE(help.find("Ctrl+C"), std::string::npos);
  EXPECT_NE(help.find("130"), std::string::npos);
  EXPECT_NE(help.find("progress line"), std::string::npos);
}

}  // namespace
}  // namespace bm
