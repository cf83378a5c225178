// brindlemark-build: builds a site from a project file without windows.
#include <cstdio>

int main() {
  std::fputs("brindlemark-build: not built yet\n", stderr);
  return 2;
}
