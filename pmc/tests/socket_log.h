// The "socket" log session written into a capture, for the sockets tests.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "log/pmc_log.h"
#include "log_capture.h"

class SocketLog : public SessionCapture {
 public:
  SocketLog() : SessionCapture("socket") {}
};
