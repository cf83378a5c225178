// The windows' table of the two template kinds: the main window's frame,
// list and buttons of each kind, and the editor's caption and the Insert
// submenu it hides.
#ifndef BRINDLEMARK_TEMPLATE_WINDOWS_TEMPLATE_KIND_WIDGETS_H_
#define BRINDLEMARK_TEMPLATE_WINDOWS_TEMPLATE_KIND_WIDGETS_H_

#include <string_view>

#include "library/template_kind.h"

namespace bm {

struct TemplateKindInfo {
  std::string_view frame;             // frame in the main window
  std::string_view frameCaption;
  std::string_view list;
  std::string_view newButton;
  std::string_view editButton;
  std::string_view deleteButton;
  std::string_view editorCaption;    // the editor's caption before the template's name
  std::string_view hiddenSubmenu;    // Insert submenu hidden and disabled in its editor
  std::string_view deleteTitle;      // title of the delete question
};

inline constexpr TemplateKindInfo kArticleKindInfo = {
    "Frame1",
    "Article Template",
    "lstArticles",
    "cmdNewArticle",
    "cmdEditArticle",
    "cmdDeleteArticle",
    "Template Editor - Article Template - ",
    "mnuIV",
    "Delete Article Template?",
};

inline constexpr TemplateKindInfo kIndexKindInfo = {
    "Frame2",
    "Index Template",
    "lstIndex",
    "cmdNewIndex",
    "cmdEditIndex",
    "cmdDeleteIndex",
    "Template Editor - Index Template - ",
    "mnuAV",
    "Delete Index Template?",
};

inline constexpr const TemplateKindInfo& Info(TemplateKind kind) {
  return kind == TemplateKind::kArticle ? kArticleKindInfo : kIndexKindInfo;
}

}  // namespace bm

#endif  // BRINDLEMARK_TEMPLATE_WINDOWS_TEMPLATE_KIND_WIDGETS_H_
