#include "ui/command_line.h"

#include <string_view>

namespace bm {

std::optional<std::string> ProjectFileArgument(int argc, char** argv) {
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!options_done && arg == "--") {
      options_done = true;
    } else if (options_done || arg.empty() || arg == "-" || arg.front() != '-') {
      if (!arg.empty()) return std::string(arg);
    }
  }
  return std::nullopt;
}

}  // namespace bm
