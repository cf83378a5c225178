// The project-file reader on any bytes: it either refuses, naming a line
// and why, or gives settings inside their domains, without a
// NUL, that a save accepts and that read back equal once written.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "fuzz/fuzz_support.h"
#include "workspace/project_file.h"
#include "workspace/project_settings.h"

namespace {

constexpr int kArticleTemplates = 3;
constexpr int kIndexTemplates = 2;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace bm;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto read = ParseProjectFile(bytes, kArticleTemplates, kIndexTemplates);
  if (const auto* error = std::get_if<ProjectFileError>(&read)) {
    FUZZ_CHECK(error->line >= 1 && error->line <= static_cast<int>(size) + 1);
    FUZZ_CHECK(!error->reason.empty());
    return 0;
  }
  const ProjectSettings& s = std::get<ProjectSettings>(read);
  FUZZ_CHECK(s.articleTemplate >= -1 && s.articleTemplate < kArticleTemplates);
  FUZZ_CHECK(s.indexTemplate >= -1 && s.indexTemplate < kIndexTemplates);
  FUZZ_CHECK(s.alphabetize == 0 || s.alphabetize == 1);
  FUZZ_CHECK(s.backgroundColor >= 0 && s.backgroundColor <= kMaxColor);
  FUZZ_CHECK(s.outputNaming.position >= kNamingCustomPrefix &&
             s.outputNaming.position <= kNamingJoined);
  FUZZ_CHECK(s.snippetLength >= 0 && s.snippetLength < static_cast<int>(kSnippetCaptions.size()));

  // A NUL would end a path early on its way to the system: no line holds one.
  for (const std::string* text : {&s.inputFolder, &s.outputFolder, &s.fileExtension,
                                  &s.homePageUrl, &s.outputNaming.text})
    FUZZ_CHECK(text->find('\0') == std::string::npos);

  // What was read can be saved, and reads back the same.
  FUZZ_CHECK(!UnstorableSetting(s));
  const std::string written = FormatProjectFile(s, TemplateNames{});
  const auto again = ParseProjectFile(written, kArticleTemplates, kIndexTemplates);
  FUZZ_CHECK(std::holds_alternative<ProjectSettings>(again));
  FUZZ_CHECK(std::get<ProjectSettings>(again) == s);
  FUZZ_CHECK(FormatProjectFile(std::get<ProjectSettings>(again), TemplateNames{}) == written);
  return 0;
}
