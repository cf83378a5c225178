// The script every page the preview serves carries: it listens for the
// preview's events and reloads the page, or takes changed stylesheets and
// pictures in place.
#ifndef BRINDLEMARK_LIVE_PREVIEW_RELOAD_SCRIPT_H_
#define BRINDLEMARK_LIVE_PREVIEW_RELOAD_SCRIPT_H_

#include <string_view>

namespace bm {

extern const std::string_view kReloadScript;

}  // namespace bm

#endif  // BRINDLEMARK_LIVE_PREVIEW_RELOAD_SCRIPT_H_
