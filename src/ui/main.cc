// The program's entry: the application folder and its working folders, then
// the main window. The program runs until the main window and every template
// editor are closed.
#include <QApplication>

#include <cstdio>
#include <memory>
#include <string>

#include "project/project_session.h"
#include "template_windows/new_template_dialog.h"
#include "ui/command_line.h"
#include "ui/main_window.h"
#include "ui/recent_projects_settings.h"
#include "window_services/qt_window_system.h"
#include "workspace/app_location.h"
#include "workspace/arguments.h"
#include "workspace/file_system.h"
#include "workspace/keyring.h"
#include "workspace/program_help.h"
#include "workspace/startup.h"
#include "workspace/workspace.h"

namespace bm {

int Main(int argc, char** argv) {
  // --help and --version are answered without a window (or a display).
  const ProgramHelp& help = WindowProgramHelp();
  const Arguments args = ParseArguments(argc, argv, OptionSpecs(help), UnknownOptions::kPassOver);
  for (const GivenOption& option : args.options) {
    const std::string text = option.name == "--help" ? HelpText(help) : VersionText(help);
    std::fputs(text.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  QApplication app(argc, argv);  // takes Qt's own options out of argv
  QGuiApplication::setDesktopFileName("org.brindlemark.Brindlemark");
  const AppLocationInputs location = ProcessAppLocationInputs();
  FileError not_made;
  const std::string app_folder = PrepareAppFolder(RealFileSystem(), location, &not_made);
  if (app_folder.empty() && !not_made.path.empty()) {
    QtWindowSystem(AskTemplateName)
        .ShowMessage(nullptr, {QString("The data folder \"%1\" cannot be created:\n%2")
                                   .arg(QString::fromStdString(not_made.path),
                                        QString::fromStdString(not_made.reason)),
                               "Brindlemark", MessageIcon::kCritical, MessageButtons::kOk,
                               MessageButton::kOk});
    std::fprintf(stderr, "brindlemark: the data folder \"%s\" cannot be created: %s\n",
                 not_made.path.c_str(), not_made.reason.c_str());
    return 1;
  }
  if (app_folder.empty()) {
    std::fputs("brindlemark: no folder for the working folders: set HOME or XDG_DATA_HOME\n",
               stderr);
    return 1;
  }
  // These outlive every window that uses them.
  const Workspace workspace(RealFileSystem(), app_folder, RecordFolder(location));
  QtWindowSystem window_system(AskTemplateName);
  CreateWorkingFolders(workspace);
  RecentProjectsSettings recent_projects;
  ProjectSession session(workspace, &recent_projects);
  const std::unique_ptr<Keyring> keyring = DesktopKeyring();
  MainWindow window(session, window_system, *keyring);
  window.show();
  // A project named on the command line opens as File > Open opens one.
  if (const std::optional<std::string> project = ProjectFileArgument(argc, argv))
    window.OpenProjectFile(*project);
  return app.exec();
}

}  // namespace bm

int main(int argc, char** argv) {
  // A run keeps the articles it read open for their pages, as many as it may.
  bm::RaiseOpenFileLimit();
  return bm::Main(argc, argv);
}
