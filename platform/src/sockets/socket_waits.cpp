// Waits on socket descriptors that follow the layer's clock: poll in short
// slices, so that a test that moves or speeds up the clock ends a wait early,
// and a closesocket from another thread is noticed.
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <vector>

#include "../kernel/clock.h"
#include "sockets.h"

namespace platform::sockets {
namespace {

// Longest real time one poll sleeps before the clock is read again.
constexpr int kSliceMs = 20;

}  // namespace

int WaitDescriptors(WaitItem* items, std::size_t count, std::uint32_t timeoutMs,
                    const std::atomic<bool>* abandon) {
  std::vector<pollfd> fds(count);
  const std::int64_t deadline =
      timeoutMs == kInfinite ? 0 : ClockMicros() + static_cast<std::int64_t>(timeoutMs) * 1000;
  for (;;) {
    if (abandon != nullptr && abandon->load()) return -1;
    int sliceMs = kSliceMs;
    if (timeoutMs != kInfinite) {
      const std::int64_t left = deadline - ClockMicros();
      if (left <= 0) {
        sliceMs = 0;
      } else {
        const auto real = std::chrono::duration_cast<std::chrono::milliseconds>(RealDurationFor(left));
        sliceMs = static_cast<int>(std::clamp<std::int64_t>(real.count() + 1, 1, kSliceMs));
      }
    }
    for (std::size_t i = 0; i < count; ++i) fds[i] = pollfd{items[i].fd, items[i].events, 0};
    const int ready = poll(fds.data(), fds.size(), sliceMs);
    if (ready > 0) {
      for (std::size_t i = 0; i < count; ++i) items[i].revents = fds[i].revents;
      return ready;
    }
    if (ready < 0 && errno != EINTR) return -1;
    if (timeoutMs != kInfinite && sliceMs == 0) return 0;
  }
}

}  // namespace platform::sockets
