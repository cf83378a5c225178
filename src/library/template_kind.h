// The two kinds of template. Every template operation is written once and
// takes its kind's values from the kind; the windows keep their own table
// of widget names and captions (template_kind_widgets.h).
#ifndef BRINDLEMARK_LIBRARY_TEMPLATE_KIND_H_
#define BRINDLEMARK_LIBRARY_TEMPLATE_KIND_H_

#include <string_view>

namespace bm {

enum class TemplateKind { kArticle, kIndex };

/// The kind's folder inside the application folder, found without regard
/// to letter case.
inline constexpr std::string_view TemplateFolderName(TemplateKind kind) {
  return kind == TemplateKind::kArticle ? "articletemplates" : "indextemplates";
}

}  // namespace bm

#endif  // BRINDLEMARK_LIBRARY_TEMPLATE_KIND_H_
