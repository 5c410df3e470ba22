// Host-side timing of each invoke, for the start-up benchmark: when the event
// loop last woke from its wait, when the page's message reached the handler
// and when the reply was handed back, one line per invoke appended to a file.
// Together they tell a round trip's time on the host's loop (the pass's work
// before the message, then the handling) from its time elsewhere (the web
// process, the messages' way between the processes, waiting for a CPU).
//
// Off unless the end-to-end seam is on and ZARVEL_INVOKE_TIMING names the
// file. Event-loop thread only.
#pragma once

#include <cstdint>
#include <string>

namespace zarvel {

// Opens `path` for appending and starts noting the loop's wake-ups; false
// (and timing stays off) when the file cannot be opened.
bool start_invoke_timing(const std::string& path);

// Whether timing is on.
bool invoke_timing_on();

// A moment on the monotonic clock, in microseconds.
int64_t invoke_timing_now_us();

// When the loop last returned from its wait: the start of the current pass.
int64_t loop_pass_started_us();

// Appends "<command> <pass started> <received> <replied>", times in µs.
void record_invoke_timing(const std::string& command, int64_t pass_started_us, int64_t received_us,
                          int64_t replied_us);

}  // namespace zarvel
