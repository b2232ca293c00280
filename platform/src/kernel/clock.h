// The layer's one clock. Sleep, every wait's time-out, the tick counts, the
// performance counter and the wall time read it, so a test that speeds it up
// or moves it forward changes all of them together.
#pragma once

#include <chrono>
#include <cstdint>

namespace platform {

// Microseconds of clock time since the layer started (plus what tests added).
std::int64_t ClockMicros();

// Real time that `clockMicros` of clock time takes at the current speed.
std::chrono::nanoseconds RealDurationFor(std::int64_t clockMicros);

}  // namespace platform
