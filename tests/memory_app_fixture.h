// A test over an application folder in memory, "/app": two article
// templates written out of order (b.html, a.html), one index template
// (index.html) and the Projects folder. Every template is empty; a test
// adds what else it needs through fs_.
#ifndef BRINDLEMARK_TESTS_MEMORY_APP_FIXTURE_H_
#define BRINDLEMARK_TESTS_MEMORY_APP_FIXTURE_H_

#include <gtest/gtest.h>

#include "workspace/memory_file_system.h"
#include "workspace/workspace.h"

namespace bm::testing {

class MemoryAppTest : public ::testing::Test {
 protected:
  MemoryAppTest() {
    fs_.AddFile("/app/ArticleTemplates/b.html", "");
    fs_.AddFile("/app/ArticleTemplates/a.html", "");
    fs_.AddFile("/app/IndexTemplates/index.html", "");
    fs_.AddDir("/app/Projects");
  }

  MemoryFileSystem fs_;
  Workspace workspace_{fs_, "/app"};
};

}  // namespace bm::testing

#endif  // BRINDLEMARK_TESTS_MEMORY_APP_FIXTURE_H_
