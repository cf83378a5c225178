/*
 * Drives TemplateFileWatch through a table of note histories, each checked with and without editor
 * changes, and then through one watch's run of checks that shows each change reported once.
 */
#include "template_windows/template_file_watch.h"

#include <gtest/gtest.h>

#include <vector>

namespace bm {
namespace {

using Bytes = std::optional<std::string>;

// In "gone and back changed", Note("a") then Note(nullopt) leaves "a" noted, so checking "b"
// differs and gives kReload or kAsk by the editor flag.
TEST(TemplateFileWatchTest, ReloadOrAskOnlyWhenTheFileChanged) {
  const struct {
    const char* name;
    std::vector<Bytes> noted;  // each Note in order; none at all for "never noted"
    Bytes now;
    DiskChange unchanged_editor, changed_editor;
  } cases[] = {
      {"same bytes", {"a"}, "a", DiskChange::kNone, DiskChange::kNone},
      {"other bytes", {"a"}, "b", DiskChange::kReload, DiskChange::kAsk},
      {"emptied", {"a"}, "", DiskChange::kReload, DiskChange::kAsk},
      {"created where none was", {std::nullopt}, "a", DiskChange::kReload, DiskChange::kAsk},
      {"went missing", {"a"}, std::nullopt, DiskChange::kNone, DiskChange::kNone},
      {"still missing", {std::nullopt}, std::nullopt, DiskChange::kNone, DiskChange::kNone},
      {"never noted", {}, "a", DiskChange::kNone, DiskChange::kNone},
      {"the last note counts", {"a", "b"}, "b", DiskChange::kNone, DiskChange::kNone},
      {"gone and back the same", {"a", std::nullopt}, "a", DiskChange::kNone, DiskChange::kNone},
      {"gone and back changed", {"a", std::nullopt}, "b", DiskChange::kReload, DiskChange::kAsk},
  };
  for (const auto& c : cases) {
    for (bool editor_changed : {false, true}) {
      // A fresh watch for each flag: the first Check notes `now`, which would make the second see
      // no change.
      TemplateFileWatch watch;
      for (const Bytes& bytes : c.noted) watch.Note(bytes);
      EXPECT_EQ(watch.Check(c.now, editor_changed),
                editor_changed ? c.changed_editor : c.unchanged_editor)
          << c.name << (editor_changed ? ", editor changed" : "");
    }
  }
}

TEST(TemplateFileWatchTest, EachChangeIsReportedOnce) {
  TemplateFileWatch watch;
  EXPECT_EQ(watch.Check("a", false), DiskChange::kNone);  // the first look only notes
  EXPECT_EQ(watch.Check("b", true), DiskChange::kAsk);
  EXPECT_EQ(watch.Check("b", true), DiskChange::kNone);  // kept after the question
  // Going missing leaves "b" noted, so its return on the next line is no change.
  EXPECT_EQ(watch.Check(std::nullopt, false), DiskChange::kNone);
  EXPECT_EQ(watch.Check("b", false), DiskChange::kNone);
  // Only "c" differs from the noted "b"; the repeat that follows finds it already noted.
  EXPECT_EQ(watch.Check("c", false), DiskChange::kReload);
  EXPECT_EQ(watch.Check("c", false), DiskChange::kNone);
}

}  // namespace
}  // namespace bm
