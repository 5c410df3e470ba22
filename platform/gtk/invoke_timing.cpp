#include "platform/gtk/invoke_timing.h"

#include <glib.h>

#include <cstdio>

namespace zarvel {
namespace {

std::FILE* g_timing_file = nullptr;
int64_t g_pass_started_us = 0;

// The loop's own poll, noting when each wait ends.
gint timed_poll(GPollFD* fds, guint count, gint timeout) {
  gint ready = g_poll(fds, count, timeout);
  g_pass_started_us = g_get_monotonic_time();
  return ready;
}

}  // namespace

bool start_invoke_timing(const std::string& path) {
  if (g_timing_file) return true;
  g_timing_file = std::fopen(path.c_str(), "a");
  if (!g_timing_file) return false;
  g_pass_started_us = g_get_monotonic_time();
  g_main_context_set_poll_func(nullptr, timed_poll);
  return true;
}

bool invoke_timing_on() { return g_timing_file != nullptr; }

int64_t invoke_timing_now_us() { return g_get_monotonic_time(); }

int64_t loop_pass_started_us() { return g_pass_started_us; }

void record_invoke_timing(const std::string& command, int64_t pass_started_us, int64_t received_us,
                          int64_t replied_us) {
  if (!g_timing_file) return;
  std::fprintf(g_timing_file, "%s %lld %lld %lld\n", command.c_str(), static_cast<long long>(pass_started_us),
               static_cast<long long>(received_us), static_cast<long long>(replied_us));
  // The program ends without flushing (see GtkApp::run): each line goes out
  // whole, after the reply, so the write is not inside the timed span.
  std::fflush(g_timing_file);
}

}  // namespace zarvel
