// The system's clock, read by the programs' front ends (the window, the
// command) and handed to what they run, so a run's idea of now can be
// set by a test.
#ifndef BRINDLEMARK_WORKSPACE_CLOCK_H_
#define BRINDLEMARK_WORKSPACE_CLOCK_H_

#include <chrono>

namespace bm {

/// Now, in UTC, to the second.
inline std::chrono::sys_seconds SystemNow() {
  return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

}  // namespace bm

#endif  // BRINDLEMARK_WORKSPACE_CLOCK_H_
