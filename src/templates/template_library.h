// The template library's file operations: where each kind's templates live
// and which of them the lists show.
#ifndef BRINDLEMARK_TEMPLATES_TEMPLATE_LIBRARY_H_
#define BRINDLEMARK_TEMPLATES_TEMPLATE_LIBRARY_H_

#include <string>
#include <vector>

#include "templates/template_kind.h"

namespace bm {

/// Pattern of the names the template lists show.
inline constexpr std::string_view kTemplatePattern = "*.ht*";

/// The kind's folder: AppFolder() + "articletemplates/" or "indextemplates/".
std::string TemplateFolderPath(TemplateKind kind);

/// The full path of the template `name` of `kind`.
std::string TemplatePath(TemplateKind kind, std::string_view name);

/// The names (without folder) of the kind's templates matching "*.ht*",
/// sorted as the template lists show them (CaseBlindLess). A missing or
/// unreadable folder gives an empty list.
std::vector<std::string> ListTemplateNames(TemplateKind kind);

}  // namespace bm

#endif  // BRINDLEMARK_TEMPLATES_TEMPLATE_LIBRARY_H_
