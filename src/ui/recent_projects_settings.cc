#include "ui/recent_projects_settings.h"

#include <QSettings>
#include <QStringList>

#include "window_services/text_codec.h"

namespace bm {
namespace {

constexpr char kRecentKey[] = "recentProjects";

QSettings UserSettings() { return QSettings("Brindlemark", "Brindlemark"); }

}  // namespace

std::vector<std::string> RecentProjectsSettings::Load() const {
  std::vector<std::string> paths;
  for (const QString& path : UserSettings().value(kRecentKey).toStringList())
    paths.push_back(ToLocalPath(path));
  return paths;
}

void RecentProjectsSettings::Store(const std::vector<std::string>& paths) {
  if (paths.empty()) {
    UserSettings().remove(kRecentKey);
    return;
  }
  QStringList shown;
  for (const std::string& path : paths) shown << FromLocalPath(path);
  UserSettings().setValue(kRecentKey, shown);
}

}  // namespace bm
