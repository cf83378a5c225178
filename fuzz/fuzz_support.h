// What every fuzz harness shares: a check that stops the run with its
// condition, and a reader that turns the fuzzer's bytes into choices and
// texts.
//
// A harness is one source defining LLVMFuzzerTestOneInput. Built with clang
// and -fsanitize=fuzzer it is a libFuzzer target; linked with
// replay_main.cc it replays the committed seed files as a test.
#ifndef BRINDLEMARK_FUZZ_FUZZ_SUPPORT_H_
#define BRINDLEMARK_FUZZ_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

/// Stops the run, naming the condition that failed, when it is false.
#define FUZZ_CHECK(condition) \
  ::bm::fuzz::Check(static_cast<bool>(condition), #condition, __FILE__, __LINE__)

namespace bm::fuzz {

inline void Check(bool ok, const char* condition, const char* file, int line) {
  if (ok) return;
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
  std::abort();
}

/// Takes the fuzzer's bytes from the front. A choice takes one byte (0 once
/// the bytes are used up). A text runs to a backslash followed by any byte
/// but a backslash (both are taken, neither is kept), or to the end; two
/// backslashes stand for one. So every byte can be in a text, and a seed can
/// be written by hand: "Title\|body\|".
class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size)
      : bytes_(reinterpret_cast<const char*>(data), size) {}

  bool empty() const { return bytes_.empty(); }

  std::uint8_t Byte() {
    if (bytes_.empty()) return 0;
    const auto byte = static_cast<std::uint8_t>(bytes_.front());
    bytes_.remove_prefix(1);
    return byte;
  }
  bool Bool() { return (Byte() & 1) != 0; }
  /// A number from `low` to `high` (a range of at most 256 values).
  int Pick(int low, int high) { return low + Byte() % (high - low + 1); }

  std::string Text() {
    std::string text;
    while (!bytes_.empty()) {
      const char c = bytes_.front();
      bytes_.remove_prefix(1);
      if (c != '\\' || bytes_.empty()) {
        text.push_back(c);
        continue;
      }
      const char next = bytes_.front();
      bytes_.remove_prefix(1);
      if (next != '\\') break;
      text.push_back('\\');
    }
    return text;
  }

 private:
  std::string_view bytes_;
};

}  // namespace bm::fuzz

#endif  // BRINDLEMARK_FUZZ_FUZZ_SUPPORT_H_
