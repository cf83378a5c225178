// brindlemark-man-page: writes a manual page from its template, with the
// OPTIONS section taken from the text that the program's --help shows, so
// that the two cannot drift apart. Run by the build, not installed.
//
//   brindlemark-man-page PROGRAM TEMPLATE OUTPUT
//
// The template's line `.\" OPTIONS` becomes the program's options, one
// ".TP" paragraph each.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "workspace/program_help.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: brindlemark-man-page PROGRAM TEMPLATE OUTPUT\n";
    return 2;
  }
  const std::string program = argv[1];
  const bm::ProgramHelp* help = nullptr;
  for (const bm::ProgramHelp* candidate : {&bm::WindowProgramHelp(), &bm::BuildCommandHelp()})
    if (candidate->program == program) help = candidate;
  if (!help) {
    std::cerr << "brindlemark-man-page: no program named " << program << "\n";
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) {
    std::cerr << "brindlemark-man-page: " << argv[2] << ": cannot be read\n";
    return 1;
  }
  std::ostringstream page;
  bool placed = false;
  for (std::string line; std::getline(in, line);) {
    if (line == ".\\\" OPTIONS") {
      page << bm::ManPageOptions(*help);
      placed = true;
    } else {
      page << line << '\n';
    }
  }
  if (!placed) {
    std::cerr << "brindlemark-man-page: " << argv[2] << ": no line '.\\\" OPTIONS'\n";
    return 1;
  }
  std::ofstream out(argv[3], std::ios::binary);
  out << page.str();
  return out.flush() ? 0 : 1;
}
