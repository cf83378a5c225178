// The message box a run ends with: the run's message (report/run_report.h),
// the title and icon of how it ended, and in its details what the run
// noted, one line a file.
#ifndef BRINDLEMARK_UI_RUN_MESSAGE_H_
#define BRINDLEMARK_UI_RUN_MESSAGE_H_

#include "generator/generator.h"
#include "window_services/window_system.h"

namespace bm {

MessageRequest RunMessage(const RunOutcome& outcome);

}  // namespace bm

#endif  // BRINDLEMARK_UI_RUN_MESSAGE_H_
