// A program's command line: its options, each with a long name, perhaps a
// short one and a value, and its operands. Both programs read theirs here.
#ifndef BRINDLEMARK_WORKSPACE_ARGUMENTS_H_
#define BRINDLEMARK_WORKSPACE_ARGUMENTS_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bm {

struct OptionSpec {
  std::string_view name = {};       // "--app-folder"
  std::string_view shortName = {};  // "-q", or none
  /// What the option's value is, for the message when it is missing ("a
  /// folder"); none for an option that takes no value. A value follows as
  /// the next argument, or after "=" ("--app-folder=DIR").
  std::string_view value = {};
};

struct GivenOption {
  std::string_view name;  // the option's long name
  std::string value;
};

struct Arguments {
  /// The options given, in order, each by its long name.
  std::vector<GivenOption> options;
  /// Every argument that is no option, exactly as its bytes stand: one that
  /// does not start with "-", "-" alone, "", and all after the first "--".
  std::vector<std::string> operands;
  /// Why the command line is wrong, or empty. Nothing after the argument
  /// at fault was read.
  std::string error;

  bool Has(std::string_view name) const;
  /// The value of the last `name` given, if any.
  std::optional<std::string> Value(std::string_view name) const;
};

enum class UnknownOptions {
  kRefuse,    // an error: "unknown option '-x'"
  kPassOver,  // left out, as options meant for someone else
};

Arguments ParseArguments(int argc, const char* const* argv, std::span<const OptionSpec> options,
                         UnknownOptions unknown);

}  // namespace bm

#endif  // BRINDLEMARK_WORKSPACE_ARGUMENTS_H_
