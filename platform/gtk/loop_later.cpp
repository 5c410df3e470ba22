/*
 * Moves a callable to the heap and hands it to a one-shot GLib source, which then owns it.
 */
#include "platform/gtk/loop_later.h"

#include <glib.h>

#include <utility>

namespace zarvel {

void run_on_loop_later(unsigned ms, std::function<void()> fn) {
  auto* job = new std::function<void()>(std::move(fn));
  auto run = [](gpointer data) -> gboolean {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
  };
  // GLib calls this when the source is destroyed, fired or not, so the job is freed once.
  auto drop = [](gpointer data) { delete static_cast<std::function<void()>*>(data); };
  if (ms) {
    g_timeout_add_full(G_PRIORITY_DEFAULT, ms, run, job, drop);
  } else {
    g_idle_add_full(G_PRIORITY_HIGH_IDLE, run, job, drop);
  }
}

}  // namespace zarvel
