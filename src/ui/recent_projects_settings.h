// The recent projects, kept in the user's settings between runs of the
// program.
#ifndef BRINDLEMARK_UI_RECENT_PROJECTS_SETTINGS_H_
#define BRINDLEMARK_UI_RECENT_PROJECTS_SETTINGS_H_

#include <string>
#include <vector>

#include "project/project_session.h"

namespace bm {

class RecentProjectsSettings final : public RecentProjectsStore {
 public:
  std::vector<std::string> Load() const override;
  void Store(const std::vector<std::string>& paths) override;
};

}  // namespace bm

#endif  // BRINDLEMARK_UI_RECENT_PROJECTS_SETTINGS_H_
