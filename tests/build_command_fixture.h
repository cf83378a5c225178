// A test of the brindlemark-build command over a temporary folder: the
// application folder app/ with one article template (a.html) and one index
// template (i.html), one article in in/, an empty output folder out/, and
// the project p.bkx that builds in/ into out/ with those templates. A test
// writes over any of them to change it.
#ifndef BRINDLEMARK_TESTS_BUILD_COMMAND_FIXTURE_H_
#define BRINDLEMARK_TESTS_BUILD_COMMAND_FIXTURE_H_

#include <gtest/gtest.h>

#include <string>

#include "tests/temp_dir.h"

namespace bm::testing {

class BuildCommandTest : public ::testing::Test {
 protected:
  BuildCommandTest() {
    dir_.Write("app/ArticleTemplates/a.html", "<html><body>%ARTICLETEXT%</body></html>");
    dir_.Write("app/IndexTemplates/i.html", "<html><body>%INDEXCONTENTS%</body></html>");
    dir_.Write("in/one.txt", "First Page\r\nfirst text");
    dir_.MakeDir("out");
    dir_.Write("p.bkx", ProjectFile(dir_ / "in", dir_ / "out"));
  }

  /// A project file that builds `input` into `output` with the article
  /// template at position `article` and pages named by `naming`.
  static std::string ProjectFile(const std::string& input, const std::string& output,
                                 const char* article = " 0 ",
                                 const char* naming = "Hyphenated (sample-keyword.html)") {
    return std::string(article) + "\r\n 0 \r\n" + input + "\r\n" + output +
           "\r\n 0 \r\nhtml\r\n 16777215 \r\nhttp://\r\nFalse\r\nTrue\r\n" + naming +
           "\r\nNo Snippets\r\n";
  }

  TempDir dir_;
};

}  // namespace bm::testing

#endif  // BRINDLEMARK_TESTS_BUILD_COMMAND_FIXTURE_H_
