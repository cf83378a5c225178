// A run's outcome and notes in words: the texts the command prints and the
// windows show. The run itself returns data (generator/generator.h); the
// words are written here, once, for both.
#ifndef BRINDLEMARK_REPORT_RUN_REPORT_H_
#define BRINDLEMARK_REPORT_RUN_REPORT_H_

#include <string>

#include "generator/generator.h"

namespace bm {

/// The run's message: "6 article pages and 1 index page created!", or why
/// it stopped.
std::string OutcomeText(const RunOutcome& outcome);

/// Beside a completed run's message: how many article pages it wrote and
/// how many were up to date already ("2 article pages written, 46 already
/// up to date."), and of a site with files beside its pages, how many of
/// them it copied and how many stood ("3 files copied, 120 already up to
/// date.").
std::string CountsText(const RunOutcome& outcome);

/// What a note says about its file, to follow its path and ": " ("holds
/// one line only, so it is no article").
std::string NoteText(const RunNote& note);

/// Why a template preview shows nothing: the run's message when it
/// stopped, otherwise that it wrote no page to show.
std::string PreviewProblem(const RunOutcome& outcome);

}  // namespace bm

#endif  // BRINDLEMARK_REPORT_RUN_REPORT_H_
