// The preview's listening socket: TCP on 127.0.0.1 only, never every
// interface.
#ifndef BRINDLEMARK_LIVE_PREVIEW_LOOPBACK_LISTENER_H_
#define BRINDLEMARK_LIVE_PREVIEW_LOOPBACK_LISTENER_H_

#include <string>

namespace bm {

/// Opens a socket listening on 127.0.0.1:`port` (0: a free port the system
/// picks) and returns it, with the port it got in *bound_port. When `port`
/// is taken and `tries` > 1, the next ports are tried, up to `tries` in all.
/// Returns -1 with *error saying why when none could be had ("port 8642 is
/// already in use", or "ports 8642 to 8741 are all in use").
int OpenLoopbackListener(int port, int tries, int* bound_port, std::string* error);

}  // namespace bm

#endif  // BRINDLEMARK_LIVE_PREVIEW_LOOPBACK_LISTENER_H_
