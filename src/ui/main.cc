// The program's entry: the working folders, then the main window. The
// program runs until the main window and every template editor are closed.
#include <QApplication>

#include "templates/frm_new_template.h"
#include "ui/frm_main.h"
#include "window_services/qt_window_system.h"
#include "workspace/startup.h"
#include "workspace/workspace.h"

namespace bm {

int Main(int argc, char** argv) {
  // Both outlive the application, and so every window that uses them.
  const Workspace workspace(RealFileSystem(), ExecutableFolder());
  QtWindowSystem window_system(AskTemplateName);
  QApplication app(argc, argv);
  CreateWorkingFolders(workspace);
  frmMain window(workspace, window_system);
  window.show();
  return app.exec();
}

}  // namespace bm

int main(int argc, char** argv) { return bm::Main(argc, argv); }
