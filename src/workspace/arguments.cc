/*
 * Splits a command line into options, matched against the caller's specs, and operands, stopping
 * at the first wrong argument. Has and Value then look up the options given by their long name.
 */
#include "workspace/arguments.h"

namespace bm {

bool Arguments::Has(std::string_view name) const { return Value(name).has_value(); }

std::optional<std::string> Arguments::Value(std::string_view name) const {
  std::optional<std::string> value;
  // Every match is read, not just the first, so a repeated option yields its last value.
  for (const GivenOption& option : options)
    if (option.name == name) value = option.value;
  return value;
}

Arguments ParseArguments(int argc, const char* const* argv, std::span<const OptionSpec> options,
                         UnknownOptions unknown) {
  Arguments parsed;
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (options_done || arg.empty() || arg == "-" || arg.front() != '-') {
      parsed.operands.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      options_done = true;
      continue;
    }
    // Only a long form splits at "=", and the first "=" ends the name: "--app-folder=/a=b" gives
    // the name "--app-folder" and the value "/a=b".
    const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string_view::npos;
    const std::string_view name = arg.substr(0, equals);
    const OptionSpec* spec = nullptr;
    // A short name must equal the whole argument. When two specs match, the later one wins.
    for (const OptionSpec& option : options)
      if (name == option.name || (!option.shortName.empty() && arg == option.shortName))
        spec = &option;
    // "=" gives a value only to an option that takes one.
    if (!spec || (equals != std::string_view::npos && spec->value.empty())) {
      // The argument after a passed-over option is not consumed, so it may still become an
      // operand.
      if (unknown == UnknownOptions::kPassOver) continue;
      parsed.error = "unknown option '" + std::string(arg) + "'";
      return parsed;
    }
    GivenOption given{spec->name, {}};
    if (equals != std::string_view::npos) {
      given.value = std::string(arg.substr(equals + 1));
    } else if (!spec->value.empty()) {
      if (i + 1 >= argc) {
        parsed.error =
            "option '" + std::string(spec->name) + "' needs " + std::string(spec->value);
        return parsed;
      }
      // The next argument is taken as the value even when it starts with "-".
      given.value = argv[++i];
    }
    parsed.options.push_back(std::move(given));
  }
  return parsed;
}

}  // namespace bm
