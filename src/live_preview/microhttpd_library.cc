/*
 * Loads libmicrohttpd by name at run time and fills a table of its functions, which the rest of
 * the preview calls through Mhd(). LoadMicroHttpd runs Load once under std::call_once, which also
 * makes callers racing on the first call wait for it. It then returns what load_error holds, so
 * later calls repeat the first answer without trying again.
 */
#include "live_preview/microhttpd_library.h"

#include <dlfcn.h>

#include <cstdarg>
#include <mutex>

namespace bm {
namespace {

MicroHttpd library;
std::optional<LivePreviewError> load_error;  // none once loaded

// Stores the symbol's address in the matching table slot; on a miss it records the soname and the
// symbol's name, and the && chain in Load stops at that first miss.
template <typename Function>
bool Find(void* handle, const char* name, Function* function) {
  *function = reinterpret_cast<Function>(::dlsym(handle, name));
  if (*function != nullptr) return true;
  load_error = LivePreviewError::LibraryIncomplete(BRINDLEMARK_MICROHTTPD_SONAME, name);
  return false;
}

void Load() {
  // Found where the system finds libraries, as a program linked to it would.
  void* const handle = ::dlopen(BRINDLEMARK_MICROHTTPD_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // dlerror can return null; the soname then stands as the reason.
    const char* reason = ::dlerror();
    load_error =
        LivePreviewError::LibraryMissing(reason ? reason : BRINDLEMARK_MICROHTTPD_SONAME);
    return;
  }
  MicroHttpd& l = library;
  // Left loaded for the rest of the run: servers come and go, the library stays.
  if (Find(handle, "MHD_is_feature_supported", &l.is_feature_supported) &&
      Find(handle, "MHD_start_daemon_va", &l.start_daemon_va) &&
      Find(handle, "MHD_stop_daemon", &l.stop_daemon) &&
      Find(handle, "MHD_get_connection_values", &l.get_connection_values) &&
      Find(handle, "MHD_create_response_from_buffer", &l.create_response_from_buffer) &&
      Find(handle, "MHD_create_response_from_callback", &l.create_response_from_callback) &&
      Find(handle, "MHD_create_response_from_fd64", &l.create_response_from_fd64) &&
      Find(handle, "MHD_add_response_header", &l.add_response_header) &&
      Find(handle, "MHD_queue_response", &l.queue_response) &&
      Find(handle, "MHD_destroy_response", &l.destroy_response) &&
      Find(handle, "MHD_suspend_connection", &l.suspend_connection) &&
      Find(handle, "MHD_resume_connection", &l.resume_connection))
    load_error.reset();
}

}  // namespace

// Collects the variable options into a va_list for the library's _va entry point, the only start
// call the table holds.
MHD_Daemon* MicroHttpd::start_daemon(unsigned flags, std::uint16_t port,
                                     MHD_AcceptPolicyCallback apc, void* apc_cls,
                                     MHD_AccessHandlerCallback dh, void* dh_cls, ...) const {
  va_list options;
  va_start(options, dh_cls);
  MHD_Daemon* const daemon = start_daemon_va(flags, port, apc, apc_cls, dh, dh_cls, options);
  va_end(options);
  return daemon;
}

std::optional<LivePreviewError> LoadMicroHttpd() {
  static std::once_flag once;
  std::call_once(once, Load);
  return load_error;
}

const MicroHttpd& Mhd() { return library; }

}  // namespace bm
