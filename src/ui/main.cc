// The program's entry: the application folder and its working folders, then
// the main window. The program runs until the main window and every template
// editor are closed.
#include <QApplication>

#include <cstdio>

#include "ui/frm_main.h"
#include "ui/qt_window_system.h"
#include "workspace/app_location.h"
#include "workspace/file_helpers.h"
#include "workspace/startup.h"

namespace bm {

int Main(int argc, char** argv) {
  // Outlives the application, and so every window that asks through it.
  QtWindowSystem window_system;
  QApplication app(argc, argv);
  QGuiApplication::setDesktopFileName("org.brindlemark.Brindlemark");
  const std::string app_folder = PrepareAppFolder(RealFileSystem(), ProcessAppLocationInputs());
  if (app_folder.empty()) {
    std::fputs("brindlemark: no folder for the working folders: set HOME or XDG_DATA_HOME\n",
               stderr);
    return 1;
  }
  SetAppFolder(app_folder);
  CreateWorkingFolders();
  frmMain window(window_system);
  window.show();
  return app.exec();
}

}  // namespace bm

int main(int argc, char** argv) { return bm::Main(argc, argv); }
