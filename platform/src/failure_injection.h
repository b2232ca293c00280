// Failure injection for the layer's functions: a test names a function and the
// n-th call from now that fails. Layer functions ask ShouldFail at their start
// and, when it answers true, fail the way that function fails on Windows.
#pragma once

namespace platform {

// True when this call of `function` is one a test asked to fail. Counts the call.
bool ShouldFail(const char* function);

}  // namespace platform
