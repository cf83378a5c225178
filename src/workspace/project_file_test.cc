#include "workspace/project_file.h"

#include <gtest/gtest.h>

namespace bm {
namespace {

// The lines of a file, each followed by `end`.
std::string Lines(std::initializer_list<std::string_view> lines, std::string_view end = "\r\n") {
  std::string file;
  for (std::string_view line : lines) {
    file += line;
    file += end;
  }
  return file;
}

const std::initializer_list<std::string_view> kTenLines = {
    " 1 ", " 0 ", "/site/in", "/site/out", " 1 ", "htm", " 255 ", "http://x/", "True", "False"};

ProjectSettings Parsed(std::string_view bytes, int articles = 3, int indexes = 2) {
  auto result = ParseProjectFile(bytes, articles, indexes);
  if (auto* error = std::get_if<ProjectFileError>(&result)) {
    ADD_FAILURE() << "line " << error->line << ": " << error->reason;
    return {};
  }
  return std::get<ProjectSettings>(result);
}

TEST(ProjectFileTest, WritesTheNewProjectExactly) {
  const ProjectSettings s = NewProjectSettings("/tools/site/", 2, 1, 0);
  EXPECT_EQ(FormatProjectFile(s),
            " 0 \r\n"
            " 0 \r\n"
            "/tools/site/input\r\n"
            "/tools/site/output\r\n"
            " 0 \r\n"
            "html\r\n"
            " 16777215 \r\n"
            "http://\r\n"
            "False\r\n"
            "True\r\n"
            "Hyphenated (sample-keyword.html)\r\n"
            "No Snippets\r\n");
}

TEST(ProjectFileTest, WritesSignsBooleansAndTexts) {
  ProjectSettings s = NewProjectSettings("/a/", 0, 0, 3);
  s.alphabetize = 1;
  s.backgroundColor = 0;
  ChooseSingleSpaced(s);
  s.outputNaming = TypeOutputNaming("");
  s.fileExtension = "";
  s.homePageUrl = "Caf\xE9 \x93quoted\x94";
  EXPECT_EQ(FormatProjectFile(s),
            "-1 \r\n-1 \r\n/a/input\r\n/a/output\r\n 1 \r\n\r\n 0 \r\n"
            "Caf\xE9 \x93quoted\x94\r\nTrue\r\nFalse\r\n\r\n300 Characters\r\n");
}

TEST(ProjectFileTest, RoundTrips) {
  ProjectSettings custom = NewProjectSettings("/srv/My Site/", 5, 5, 9);
  custom.articleTemplate = 4;
  custom.indexTemplate = -1;
  custom.alphabetize = 1;
  custom.backgroundColor = 0x123456;
  custom.singleSpaced = true;  // both marks may be stored as set
  custom.outputNaming = TypeOutputNaming("Page ");
  ProjectSettings joined = NewProjectSettings("/x/", 1, 1, 1);
  joined.outputNaming = PickOutputNaming(kNamingJoined);
  joined.fileExtension = "PHP";
  ProjectSettings empty_prefix = NewProjectSettings("/x/", 1, 1, 0);
  empty_prefix.outputNaming = PickOutputNaming(kNamingCustomRow);

  // The whole file: a new project's options follow the template names.
  for (const ProjectSettings& s : {custom, joined, empty_prefix, NewProjectSettings("/", 0, 0, 0)})
    EXPECT_EQ(Parsed(FormatProjectFile(s, {}), 5, 5), s) << FormatProjectFile(s, {});
}

TEST(ProjectFileTest, ReadsEveryKindOfLineEnd) {
  ProjectSettings expected;
  expected.articleTemplate = 1;
  expected.indexTemplate = 0;
  expected.inputFolder = "/site/in";
  expected.outputFolder = "/site/out";
  expected.alphabetize = 1;
  expected.fileExtension = "htm";
  expected.backgroundColor = 255;
  expected.homePageUrl = "http://x/";
  expected.singleSpaced = true;
  expected.noSpaces = false;
  expected.outputNaming = PickOutputNaming(kNamingUnderscored);
  expected.snippetLength = 2;

  std::initializer_list<std::string_view> twelve = {
      " 1 ", " 0 ", "/site/in", "/site/out", " 1 ", "htm", " 255 ", "http://x/", "True",
      "False", "Underscored (sample_keyword.html)", "200 Characters"};
  const std::string crlf = Lines(twelve);
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"CR LF", crlf},
      {"LF", Lines(twelve, "\n")},
      {"CR", Lines(twelve, "\r")},
      {"no end after the last line", crlf.substr(0, crlf.size() - 2)},
      {"lines after the twelfth", crlf + "extra\r\n\r\nmore"},
      {"mixed",
       " 1 \n 0 \r/site/in\r\n/site/out\n 1 \rhtm\n 255 \r\nhttp://x/\nTrue\rFalse\n"
       "Underscored (sample_keyword.html)\r\n200 Characters"},
  };
  for (const auto& c : cases) EXPECT_EQ(Parsed(c.bytes), expected) << c.what;
}

TEST(ProjectFileTest, OptionalLinesAndTheirForms) {
  const std::string ten = Lines(kTenLines);
  const struct {
    std::string tail;  // what follows the ten lines
    OutputNaming naming;
    int snippet;
  } cases[] = {
      {"", PickOutputNaming(0), 0},
      {"Joined (samplekeyword.html)", PickOutputNaming(2), 0},
      {"Joined (samplekeyword.html)\r\n", PickOutputNaming(2), 0},
      {" 2 \r\n", PickOutputNaming(2), 0},
      {"1\r\n500 Characters\r\n", PickOutputNaming(1), 5},
      {"-1\r\nNo Snippets\r\n", TypeOutputNaming(""), 0},
      {" 3 \r\n", TypeOutputNaming(""), 0},
      {"Custom Title Prefix (Article1.html, Article2.html, etc.)\r\n", TypeOutputNaming(""), 0},
      {"Page\r\n", TypeOutputNaming("Page"), 0},
      {"\r\n900 Characters", TypeOutputNaming(""), 9},  // an empty prefix
      {"  \r\n", TypeOutputNaming("  "), 0},
      {"-\r\n", TypeOutputNaming("-"), 0},
      {"2a\r\n", TypeOutputNaming("2a"), 0},
      {"joined (samplekeyword.html)\r\n", TypeOutputNaming("joined (samplekeyword.html)"), 0},
      {"Hyphenated (sample-keyword.html) \r\n",
       TypeOutputNaming("Hyphenated (sample-keyword.html) "), 0},
  };
  for (const auto& c : cases) {
    const ProjectSettings s = Parsed(ten + c.tail);
    EXPECT_EQ(s.outputNaming, c.naming) << c.tail;
    EXPECT_EQ(s.snippetLength, c.snippet) << c.tail;
  }
}

TEST(ProjectFileTest, NumbersAndBooleans) {
  const struct {
    const char* line1;
    const char* line7;
    const char* line9;
    const char* line10;
    int article;
    int color;
    bool single;
    bool none;
  } cases[] = {
      {"-1", "0", "False", "True", -1, 0, false, true},
      {"   2   ", "  16777215", "1", "0", 2, 16777215, true, false},
      {"0", "00042", "-5", "-0", 0, 42, true, false},
      {" 0", "7 ", "99999999999999999999999", " 0 ", 0, 7, true, false},
  };
  for (const auto& c : cases) {
    const ProjectSettings s =
        Parsed(Lines({c.line1, "0", "/i", "/o", "0", "html", c.line7, "u", c.line9, c.line10}));
    EXPECT_EQ(s.articleTemplate, c.article) << c.line1;
    EXPECT_EQ(s.backgroundColor, c.color) << c.line7;
    EXPECT_EQ(s.singleSpaced, c.single) << c.line9;
    EXPECT_EQ(s.noSpaces, c.none) << c.line10;
  }
}

TEST(ProjectFileTest, TheFirstBadLineAndWhy) {
  const std::vector<std::string> good = {
      " 1 ", " 0 ", "/site/in", "/site/out", " 1 ", "htm", " 255 ", "http://x/", "True",
      "False", "Hyphenated (sample-keyword.html)", "No Snippets"};
  const struct {
    int line;
    const char* text;
    const char* reason_part;
  } cases[] = {
      {1, "x", "not a number"},
      {1, "3", "position 3 is outside the list of 3 article templates"},
      {1, "-2", "outside"},
      {1, "", "not a number"},
      {1, "1 2", "not a number"},
      {1, "+1", "not a number"},
      {1, "1.0", "not a number"},
      {1, "\t1", "not a number"},
      {1, "- 1", "not a number"},
      {1, "99999999999999999999", "outside"},
      {2, "2", "position 2 is outside the list of 2 index templates"},
      {5, "2", "0 or 1"},
      {5, "True", "0 or 1"},
      {5, "-1", "0 or 1"},
      {7, "16777216", "0 to 16777215"},
      {7, "-1", "0 to 16777215"},
      {7, "white", "0 to 16777215"},
      {9, "", "True, False or a number"},
      {9, "true", "True, False or a number"},
      {10, " True", "True, False or a number"},
      {10, "Yes", "True, False or a number"},
      {11, "4", "naming row 4 is not from -1 to 3"},
      {11, "7", "naming row 7"},  // a prefix of digits reads as a row
      {11, "-2", "naming row -2"},
      {12, "300 characters", "not one of the snippet lengths"},
      {12, "", "not one of the snippet lengths"},
      {12, "1000 Characters", "not one of the snippet lengths"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = good;
    lines[c.line - 1] = c.text;
    // A later bad line must not hide the first one.
    if (c.line < 12) lines[11] = "bad";
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    auto result = ParseProjectFile(bytes, 3, 2);
    ASSERT_TRUE(std::holds_alternative<ProjectFileError>(result)) << c.line << ": " << c.text;
    const ProjectFileError& error = std::get<ProjectFileError>(result);
    EXPECT_EQ(error.line, c.line) << c.text;
    EXPECT_NE(error.reason.find(c.reason_part), std::string::npos) << error.reason;
  }
}

TEST(ProjectFileTest, MissingLinesBeforeTheEleventh) {
  const struct {
    std::string bytes;
    int line;
  } cases[] = {
      {"", 1},
      {"\r\n", 1},  // line 1 is empty: bad before line 2 is found missing
      {" 0 \r\n", 2},
      {Lines({" 0 ", " 0 ", "/i", "/o", " 0 "}), 6},
      {Lines({" 0 ", " 0 ", "/i"}), 4},
      {Lines({" 0 ", " 0 ", "/i", "/o", " 0 ", "html", " 0 ", "u", "True"}), 10},
      {" 0 \r\n 0 \r\n/i\r\n/o\r\n 0 \r\nhtml\r\n 0 \r\nu\r\nTrue", 10},
  };
  for (const auto& c : cases) {
    auto result = ParseProjectFile(c.bytes, 1, 1);
    ASSERT_TRUE(std::holds_alternative<ProjectFileError>(result)) << c.bytes;
    EXPECT_EQ(std::get<ProjectFileError>(result).line, c.line) << c.bytes;
  }
  // With no template at all, position 0 is already outside the list.
  auto none = ParseProjectFile(Lines(kTenLines), 0, 2);
  ASSERT_TRUE(std::holds_alternative<ProjectFileError>(none));
  EXPECT_EQ(std::get<ProjectFileError>(none).line, 1);
}

}  // namespace
}  // namespace bm

namespace bm {
namespace {

// The name of the setting UnstorableSetting refuses, or "" when it takes them all.
std::string Refused(const ProjectSettings& settings) {
  const std::optional<UnstorableText> refused = UnstorableSetting(settings);
  return refused ? std::string(refused->setting) : "";
}

TEST(ProjectFileTest, TextsWithLineBreaksOrNulsCannotBeStored) {
  ProjectSettings settings;
  EXPECT_EQ(Refused(settings), "");
  settings.outputNaming = TypeOutputNaming("");
  EXPECT_EQ(Refused(settings), "");

  const struct {
    std::string ProjectSettings::*field;
    const char* name;
  } texts[] = {
      {&ProjectSettings::inputFolder, "input folder"},
      {&ProjectSettings::outputFolder, "output folder"},
      {&ProjectSettings::fileExtension, "file extension"},
      {&ProjectSettings::homePageUrl, "home page URL"},
  };
  const struct {
    std::string_view character;
    const char* reason;
  } characters[] = {
      {"\n", "holds a line break, which a project file cannot store"},
      {"\r", "holds a line break, which a project file cannot store"},
      {std::string_view("\0", 1), "holds a NUL character, which a project file cannot store"},
  };
  for (const auto& t : texts) {
    for (const auto& c : characters) {
      ProjectSettings s;
      s.*t.field = "/srv/site" + std::string(c.character) + "out";
      const std::optional<UnstorableText> refused = UnstorableSetting(s);
      ASSERT_TRUE(refused) << t.name;
      EXPECT_EQ(refused->setting, t.name);
      EXPECT_EQ(refused->reason, c.reason) << t.name;
      // Written anyway, the file would not give the settings back.
      const auto read = ParseProjectFile(FormatProjectFile(s, {}), 1, 1);
      EXPECT_TRUE(std::holds_alternative<ProjectFileError>(read) ||
                  std::get<ProjectSettings>(read) != s)
          << t.name;
    }
  }
  settings.outputNaming = TypeOutputNaming("Pa\nge");
  EXPECT_EQ(Refused(settings), "output file name prefix");
  settings.outputNaming = TypeOutputNaming(std::string("Pa\0ge", 5));
  EXPECT_EQ(Refused(settings), "output file name prefix");
}

TEST(ProjectFileTest, APrefixThatReadsBackAsARowCannotBeStored) {
  const struct {
    std::string prefix;
    const char* reason;  // empty: the prefix is stored
  } cases[] = {
      {"2",
       "\"2\" would open again as the naming scheme \"Joined (samplekeyword.html)\": a project "
       "file reads a prefix that is a number as a row of the naming list"},
      {"0", "\"0\" would open again as the naming scheme \"Hyphenated (sample-keyword.html)\""},
      {"-0", "would open again as the naming scheme \"Hyphenated"},
      {"  1", "\"  1\" would open again as the naming scheme \"Underscored"},
      {"72",
       "\"72\" would make the project impossible to open: a project file reads a prefix that is "
       "a number as a row of the naming list, and 72 is not a row from -1 to 3"},
      {"-2", "impossible to open"},
      {"99999999999999999999999", "impossible to open"},
      {" -1 ", "\" -1 \" would open again as an empty prefix: a project file reads a prefix that "
               "is a number as a row of the naming list"},
      {"3", "\"3\" would open again as an empty prefix"},
      {"Joined (samplekeyword.html)",
       "\"Joined (samplekeyword.html)\" would open again as the naming scheme \"Joined "
       "(samplekeyword.html)\": a project file reads a prefix equal to a naming scheme's caption "
       "as that scheme"},
      {"Hyphenated (sample-keyword.html)", "as the naming scheme \"Hyphenated"},
      {"Custom Title Prefix (Article1.html, Article2.html, etc.)",
       "would open again as an empty prefix: a project file reads a prefix equal to a naming "
       "scheme's caption as that scheme"},
      // Stored as typed.
      {"", ""},
      {"Page", ""},
      {"   ", ""},
      {"-", ""},
      {"2a", ""},
      {"1 2", ""},
      {"+1", ""},
      {"joined (samplekeyword.html)", ""},
      {"Joined (samplekeyword.html) ", ""},
  };
  for (const auto& c : cases) {
    ProjectSettings s = NewProjectSettings("/site/", 1, 1, 2);
    s.outputNaming = TypeOutputNaming(c.prefix);
    const std::optional<UnstorableText> refused = UnstorableSetting(s);
    const auto read = ParseProjectFile(FormatProjectFile(s, {}), 1, 1);
    const bool reads_back = std::holds_alternative<ProjectSettings>(read) &&
                            std::get<ProjectSettings>(read) == s;
    if (*c.reason == '\0') {
      EXPECT_FALSE(refused) << c.prefix << ": " << refused->reason;
      EXPECT_TRUE(reads_back) << c.prefix;
      continue;
    }
    ASSERT_TRUE(refused) << c.prefix;
    EXPECT_EQ(refused->setting, "output file name prefix");
    EXPECT_NE(refused->reason.find(c.reason), std::string::npos) << refused->reason;
    EXPECT_FALSE(reads_back) << c.prefix;
  }

  // A chosen scheme is stored as its caption and reads back as itself.
  for (int row : {kNamingHyphenated, kNamingUnderscored, kNamingJoined, kNamingCustomRow}) {
    ProjectSettings s;
    s.outputNaming = PickOutputNaming(row);
    EXPECT_EQ(Refused(s), "") << row;
  }
}

TEST(ProjectFileTest, ALineHoldingANulIsRefused) {
  const std::vector<std::string> good = {
      " 1 ", " 0 ", "/site/in", "/site/out", " 1 ", "htm", " 255 ", "http://x/", "True",
      "False", "Page", "No Snippets"};
  const std::string nul(1, '\0');
  for (int line = 1; line <= 12; ++line) {
    for (const std::string_view where : {"junk", "", "before"}) {
      std::vector<std::string> lines = good;
      lines[line - 1] =
          where == "before" ? nul + lines[line - 1] : lines[line - 1] + nul + std::string(where);
      std::string bytes;
      for (const std::string& text : lines) bytes += text + "\r\n";
      auto result = ParseProjectFile(bytes, 3, 2);
      ASSERT_TRUE(std::holds_alternative<ProjectFileError>(result)) << line << " " << where;
      EXPECT_EQ(std::get<ProjectFileError>(result).line, line) << where;
      EXPECT_EQ(std::get<ProjectFileError>(result).reason, "the line holds a NUL character");
    }
  }

  // The first bad line is named, whether it holds the NUL or comes before it.
  const auto nul_after_bad = ParseProjectFile(
      Lines({" 1 ", " 0 ", "/i", "/o", " 5 ", "htm", " 0 ", "x" + nul, "True", "False"}), 3, 2);
  ASSERT_TRUE(std::holds_alternative<ProjectFileError>(nul_after_bad));
  EXPECT_EQ(std::get<ProjectFileError>(nul_after_bad).line, 5);
  const auto nul_before_bad = ParseProjectFile(
      Lines({" 1 ", " 0 ", "/i" + nul, "/o", " 5 ", "htm", " 0 ", "x", "True", "False"}), 3, 2);
  ASSERT_TRUE(std::holds_alternative<ProjectFileError>(nul_before_bad));
  EXPECT_EQ(std::get<ProjectFileError>(nul_before_bad).line, 3);
  // Before a missing line, too.
  const auto nul_then_missing = ParseProjectFile(Lines({" 1 ", " 0 ", "/i" + nul}), 3, 2);
  ASSERT_TRUE(std::holds_alternative<ProjectFileError>(nul_then_missing));
  EXPECT_EQ(std::get<ProjectFileError>(nul_then_missing).line, 3);
  // What follows the twelfth line is not read.
  std::string twelve;
  for (const std::string& text : good) twelve += text + "\r\n";
  EXPECT_TRUE(std::holds_alternative<ProjectSettings>(
      ParseProjectFile(twelve + "extra" + nul + "\r\n", 3, 2)));
}

}  // namespace
}  // namespace bm
