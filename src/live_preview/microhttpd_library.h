// libmicrohttpd, loaded the first time a web server starts rather than when
// the program does: a build that serves nothing does not pay for loading it
// and the TLS libraries it brings, which cost every run of the command a
// few milliseconds before it had done anything.
#ifndef BRINDLEMARK_LIVE_PREVIEW_MICROHTTPD_LIBRARY_H_
#define BRINDLEMARK_LIVE_PREVIEW_MICROHTTPD_LIBRARY_H_

#include <microhttpd.h>

#include <optional>

#include "live_preview/live_preview_error.h"

namespace bm {

/// The library's calls this program makes, as the header declares them.
struct MicroHttpd {
  decltype(&MHD_is_feature_supported) is_feature_supported;
  decltype(&MHD_start_daemon_va) start_daemon_va;
  decltype(&MHD_stop_daemon) stop_daemon;
  decltype(&MHD_get_connection_values) get_connection_values;
  decltype(&MHD_create_response_from_buffer) create_response_from_buffer;
  decltype(&MHD_create_response_from_callback) create_response_from_callback;
  decltype(&MHD_create_response_from_fd64) create_response_from_fd64;
  decltype(&MHD_add_response_header) add_response_header;
  decltype(&MHD_queue_response) queue_response;
  decltype(&MHD_destroy_response) destroy_response;
  decltype(&MHD_suspend_connection) suspend_connection;
  decltype(&MHD_resume_connection) resume_connection;

  /// MHD_start_daemon, whose options come as variable arguments.
  MHD_Daemon* start_daemon(unsigned flags, std::uint16_t port, MHD_AcceptPolicyCallback apc,
                           void* apc_cls, MHD_AccessHandlerCallback dh, void* dh_cls, ...) const;
};

/// Loads the library once, on the first call (later calls give the same
/// answer); nothing when it is loaded, else why it cannot be
/// (kLibraryMissing, kLibraryIncomplete).
std::optional<LivePreviewError> LoadMicroHttpd();

/// The loaded library: only after LoadMicroHttpd gave it.
const MicroHttpd& Mhd();

}  // namespace bm

#endif  // BRINDLEMARK_LIVE_PREVIEW_MICROHTTPD_LIBRARY_H_
