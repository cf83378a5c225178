// The program's entry: the working folders, then the main window. The
// program runs until the main window and every template editor are closed.
#include <QApplication>

#include "ui/frm_main.h"
#include "ui/qt_window_system.h"
#include "workspace/startup.h"

namespace bm {

int Main(int argc, char** argv) {
  // Outlives the application, and so every window that asks through it.
  QtWindowSystem window_system;
  QApplication app(argc, argv);
  CreateWorkingFolders();
  frmMain window(window_system);
  window.show();
  return app.exec();
}

}  // namespace bm

int main(int argc, char** argv) { return bm::Main(argc, argv); }
