// The program's entry: make the working folders, then show the main window.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

#include "workspace/startup.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  bm::CreateWorkingFolders();

  // Stand-in until the main window lands.
  QMainWindow window;
  window.setWindowTitle("Brindlemark v 1.2  --  New Project");
  window.setCentralWidget(new QLabel("Brindlemark"));
  window.resize(633, 474);
  window.show();
  return app.exec();
}
