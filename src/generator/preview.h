// A preview of a template: the page a run would write from it, made by the
// run itself on a file system that reads the real articles and keeps what
// it writes in memory, so the preview cannot differ from a build and
// nothing is written to disk.
#ifndef BRINDLEMARK_GENERATOR_PREVIEW_H_
#define BRINDLEMARK_GENERATOR_PREVIEW_H_

#include <optional>
#include <string>
#include <string_view>

#include "generator/generator.h"
#include "library/template_kind.h"
#include "workspace/project_settings.h"
#include "workspace/workspace.h"

namespace bm {

/// The article a preview shows when the input folder holds none.
inline constexpr std::string_view kSampleArticle =
    "A Sample Article\r\n"
    "This is the first paragraph of a sample article, shown because the input folder holds "
    "no article yet.\r\n"
    "\r\n"
    "A second paragraph follows, so that line breaks show as the pages will show them.\r\n";

/// The page a run with `settings` writes from a template of `kind` whose
/// bytes are `template_bytes`: for an article template, the page of the
/// input folder's first article (kSampleArticle when it holds none); for an
/// index template, the index page of the folder's articles. Nothing when
/// the run made no page to show: *outcome (when given) is then the run's
/// outcome, stopped or completed without that page.
std::optional<std::string> PreviewPage(const Workspace& workspace, TemplateKind kind,
                                       std::string_view template_bytes,
                                       const ProjectSettings& settings, RunOutcome* outcome);

}  // namespace bm

#endif  // BRINDLEMARK_GENERATOR_PREVIEW_H_
