// The preview's listening socket: TCP on 127.0.0.1 only, never every
// interface.
#ifndef BRINDLEMARK_LIVE_PREVIEW_LOOPBACK_LISTENER_H_
#define BRINDLEMARK_LIVE_PREVIEW_LOOPBACK_LISTENER_H_

#include "live_preview/live_preview_error.h"

namespace bm {

struct LoopbackListener {
  int fd = -1;    // the listening socket; its taker closes it
  int port = 0;   // the port it got
};

/// Opens a socket listening on 127.0.0.1:`port` (0: a free port the system
/// picks). When `port` is taken and `tries` > 1, the next ports are tried,
/// up to `tries` in all. The error when none could be had: kPortInUse with
/// the ports tried, kBadPort, or kCannotListen with the system's reason.
ErrorOr<LoopbackListener> OpenLoopbackListener(int port, int tries);

/// The port the socket `fd` is bound to, or -1.
int ListeningPort(int fd);

}  // namespace bm

#endif  // BRINDLEMARK_LIVE_PREVIEW_LOOPBACK_LISTENER_H_
