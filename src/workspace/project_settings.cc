#include "workspace/project_settings.h"

#include <charconv>

#include "workspace/text.h"

namespace bm {

ProjectSettings NewProjectSettings(std::string_view app_folder, int article_templates,
                                   int index_templates, std::int16_t snippet_length) {
  // The record's own initial values are the defaults; what depends on the
  // application folder, the lists and the current choice is set here.
  ProjectSettings s;
  s.articleTemplate = article_templates > 0 ? 0 : -1;
  s.indexTemplate = index_templates > 0 ? 0 : -1;
  s.inputFolder = std::string(app_folder) + "input";
  s.outputFolder = std::string(app_folder) + "output";
  s.snippetLength = snippet_length;
  // A new project has its feed and sitemap; one opened from a file without
  // the option keeps its output folder as it was.
  s.feedAndSitemap = true;
  return s;
}

void ChooseSingleSpaced(ProjectSettings& settings) {
  settings.singleSpaced = true;
  settings.noSpaces = false;
}

void ChooseNoSpaces(ProjectSettings& settings) {
  settings.singleSpaced = false;
  settings.noSpaces = true;
}

void ToggleAlphabetize(ProjectSettings& settings) {
  settings.alphabetize = settings.alphabetize ? 0 : 1;
  if (settings.alphabetize) settings.newestFirst = false;
}

void ToggleNewestFirst(ProjectSettings& settings) {
  settings.newestFirst = !settings.newestFirst;
  if (settings.newestFirst) settings.alphabetize = 0;
}

OutputNaming PickOutputNaming(int row) {
  if (row >= kNamingHyphenated && row <= kNamingJoined)
    return {static_cast<std::int16_t>(row), std::string(kOutputNamingCaptions[row])};
  return {kNamingCustomPrefix, {}};
}

OutputNaming TypeOutputNaming(std::string text) {
  return {kNamingCustomPrefix, std::move(text)};
}

std::string_view SnippetCaption(int row) {
  return row >= 0 && row < static_cast<int>(kSnippetCaptions.size()) ? kSnippetCaptions[row]
                                                                      : kSnippetCaptions[0];
}

std::optional<int> SnippetRowOf(std::string_view caption) {
  for (size_t i = 0; i < kSnippetCaptions.size(); ++i)
    if (kSnippetCaptions[i] == caption) return static_cast<int>(i);
  return std::nullopt;
}

int SnippetCutLength(int row) {
  if (row <= 0 || row >= static_cast<int>(kSnippetCaptions.size())) return 0;
  const std::string_view number = TrimSpaces(kSnippetCaptions[row].substr(0, 3));
  int value = 0;
  std::from_chars(number.data(), number.data() + number.size(), value);
  return value - 3;
}

}  // namespace bm
