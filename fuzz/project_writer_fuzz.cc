// The project-file writer and reader together, on any settings a window
// could hold: a save that UnstorableSetting accepts reads back equal, and a
// refusal is only for settings that would not, named with the reason.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "fuzz/fuzz_support.h"
#include "workspace/project_file.h"
#include "workspace/project_settings.h"

namespace {

constexpr int kArticleTemplates = 4;
constexpr int kIndexTemplates = 3;

// Settings inside the record's domains, their texts any bytes.
bm::ProjectSettings SettingsFrom(bm::fuzz::FuzzInput& in) {
  using namespace bm;
  ProjectSettings s;
  s.articleTemplate = static_cast<std::int16_t>(in.Pick(-1, kArticleTemplates - 1));
  s.indexTemplate = static_cast<std::int16_t>(in.Pick(-1, kIndexTemplates - 1));
  s.alphabetize = in.Bool() ? 1 : 0;
  const std::int32_t red = in.Byte(), green = in.Byte(), blue = in.Byte();
  s.backgroundColor = red | (green << 8) | (blue << 16);
  s.singleSpaced = in.Bool();
  s.noSpaces = in.Bool();
  const int naming = in.Pick(0, 4);
  s.snippetLength = static_cast<std::int16_t>(in.Pick(0, 9));
  s.inputFolder = in.Text();
  s.outputFolder = in.Text();
  s.fileExtension = in.Text();
  s.homePageUrl = in.Text();
  // Rows 0-3 as picked from the list; 4: a typed prefix.
  s.outputNaming = naming <= kNamingCustomRow ? PickOutputNaming(naming)
                                              : TypeOutputNaming(in.Text());
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bm;
  fuzz::FuzzInput in(data, size);
  const ProjectSettings s = SettingsFrom(in);
  const std::optional<UnstorableText> refused = UnstorableSetting(s);
  const auto read =
      ParseProjectFile(FormatProjectFile(s), kArticleTemplates, kIndexTemplates);
  const bool reads_back =
      std::holds_alternative<ProjectSettings>(read) && std::get<ProjectSettings>(read) == s;
  FUZZ_CHECK(reads_back == !refused);
  if (refused) {
    FUZZ_CHECK(!refused->setting.empty() && !refused->reason.empty());
    // A prefix is named in the reason, unless a character it holds is.
    if (refused->setting == "output file name prefix" && refused->reason.find("holds") != 0)
      FUZZ_CHECK(refused->reason.starts_with("\"" + s.outputNaming.text + "\""));
  }
  return 0;
}
