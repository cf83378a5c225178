#include "ui/command_line.h"

#include "workspace/arguments.h"

namespace bm {

std::optional<std::string> ProjectFileArgument(int argc, char** argv) {
  // The program takes no options of its own: any left by Qt are passed over.
  const Arguments args = ParseArguments(argc, argv, {}, UnknownOptions::kPassOver);
  for (const std::string& operand : args.operands)
    if (!operand.empty()) return operand;
  return std::nullopt;
}

}  // namespace bm
