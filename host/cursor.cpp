#include "host/cursor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/command_args.h"
#include "core/event_cache.h"
#include "core/over_full_screen.h"
#include "core/state.h"
#include "core/win.h"
#include "platform/json.h"

namespace zarvel {

HitRectSlot HIT_RECT;

HitRect read_hit_rect() {
  std::lock_guard<std::mutex> lock(HIT_RECT.mu);
  return HIT_RECT.rect;
}

void forget_hit_rect(const AppHandlePtr& app) {
  {
    std::lock_guard<std::mutex> lock(HIT_RECT.mu);
    HIT_RECT.rect = HitRect{};
  }
  note_island_shown(app, false);
}

void set_hit_rect(const PlatformServices& env, const Invoke& invoke) {
  HitRect r;
  for (auto [key, field] : {std::pair{"x", &r.x}, {"y", &r.y}, {"w", &r.w}, {"h", &r.h}}) {
    Result<double> v = arg_number(invoke, key);
    if (!v.ok()) return invoke.reject(v.error());
    *field = v.value();
  }
  for (auto [key, field] : {std::pair{"nx", &r.nx}, {"ny", &r.ny}, {"nw", &r.nw}, {"nh", &r.nh},
                            {"reach", &r.reach}, {"peek", &r.peek}}) {
    Result<std::optional<double>> v = arg_optional_number(invoke, key);
    if (!v.ok()) return invoke.reject(v.error());
    if (v.value()) *field = *v.value();
  }
  r.reach = std::clamp(r.reach, 0.0, 60.0);
  r.peek = std::clamp(r.peek, 0.0, 200.0);
  {
    std::lock_guard<std::mutex> lock(HIT_RECT.mu);
    HIT_RECT.rect = r;
  }
  // The hidden and the paused island report no area.
  note_island_shown(invoke.app(), r.w > 1 && r.h > 1);
  invoke.resolve(Json(nullptr));
}

int32_t to_i32_saturating(double value) {
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min()))
    return std::numeric_limits<int32_t>::min();
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
    return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

std::optional<PageRect> island_input_rect(const HitRect& h) {
  if (!(h.w > 1 && h.h > 1)) return std::nullopt;
  // Far beyond any window, yet a width that cannot overflow.
  auto px = [](double v) { return to_i32_saturating(std::clamp(v, -1e6, 1e6)); };
  // The margins of `inside`: 4 px above, 2 on the other sides.
  const int32_t left = px(std::floor(h.x - 2));
  const int32_t top = px(std::floor(h.y - 4));
  const int32_t right = px(std::ceil(h.x + h.w + 2));
  const int32_t bottom = px(std::ceil(h.y + h.h + 2));
  return PageRect{left, top, right - left, bottom - top};
}

namespace {

struct ScreenRects {
  double l, t, r, b;      // the island
  double nl, nt, nr, nb;  // the untucked island (or the island itself)
  bool valid;
};

ScreenRects screen_rects(const HitRect& h, const WindowGeometry& g) {
  double s = g.scale;
  ScreenRects out;
  out.l = g.wx + h.x * s;
  out.t = g.wy + h.y * s;
  out.r = out.l + h.w * s;
  out.b = out.t + h.h * s;
  if (h.nw > 1 && h.nh > 1) {
    out.nl = g.wx + h.nx * s;
    out.nt = g.wy + h.ny * s;
    out.nr = out.nl + h.nw * s;
    out.nb = out.nt + h.nh * s;
  } else {
    out.nl = out.l, out.nt = out.t, out.nr = out.r, out.nb = out.b;
  }
  out.valid = h.w > 1 && h.h > 1;
  return out;
}

void emit_bool(const AppHandlePtr& app, const char* name, bool value) {
  (void)app->emit(name, value ? "true" : "false");
}

}  // namespace

PointerZones pointer_zones(const HitRect& h, const WindowGeometry& g, double cx, double cy) {
  ScreenRects q = screen_rects(h, g);
  double s = g.scale;
  double r = h.reach * s;
  double p = h.peek * s;
  double wx = g.wx, wy = g.wy, ww = g.width, wh = g.height;
  PointerZones z;
  // The top margin is 4 px, the others 2; reach widens only the hover test,
  // so clicks in the reach band still fall through to the window below.
  z.inside = q.valid && q.l - 2 * s <= cx && cx <= q.r + 2 * s && q.t - 4 * s <= cy && cy <= q.b + 2 * s;
  z.hover = q.valid && q.l - 2 * s - r <= cx && cx <= q.r + 2 * s + r && q.t - 4 * s <= cy &&
            cy <= q.b + 2 * s + r;
  z.near = q.valid && p > 0 && !z.hover && q.nl - 24 * s - p <= cx && cx <= q.nr + 24 * s + p &&
           q.nt - 4 * s <= cy && cy <= q.nb + p;
  z.zone = q.valid && std::max(q.nl - 70 * s, wx) <= cx && cx <= std::min(q.nr + 70 * s, wx + ww) &&
           wy - 4 * s <= cy && cy <= std::min(std::max(q.b, q.nb) + 56 * s, wy + wh);
  // No upper limit: a pointer anywhere above the window's bottom band counts.
  z.fast = wx - 160 * s <= cx && cx <= wx + ww + 160 * s && cy <= wy + wh + 160 * s;
  return z;
}

void cursor_poll(CursorState& st, const HitRect& rect, CursorIo& io, Clock::TimePoint now) {
  // Window requests wait for the event loop, so the geometry is cached.
  if (now - st.last_refresh > kGeometryRefresh) {
    if (auto p = io.window->outer_position(); p.ok()) st.geometry.wx = p.value().x, st.geometry.wy = p.value().y;
    if (auto sz = io.window->outer_size(); sz.ok()) {
      st.geometry.width = sz.value().width;
      st.geometry.height = sz.value().height;
    }
    if (auto s = io.window->scale_factor(); s.ok()) st.geometry.scale = s.value();
    st.last_refresh = now;
  }

  PointerState pointer = io.input->pointer_state().value_or(PointerState{});
  double cx = pointer.position.x, cy = pointer.position.y;
  PointerZones z = pointer_zones(rect, st.geometry, cx, cy);

  bool down = io.input->buttons_swapped() ? pointer.right_down : pointer.left_down;
  bool interactive = false;
  bool capture = false;
  if (down) {
    if (!st.was_down) {
      if (!z.inside) {
        (void)io.app->emit("outside-press", "null");
        // Only a press that began outside the zone may carry a drag into it.
        st.latch = !z.zone;
      } else {
        st.latch = false;
      }
    }
    // A window being moved or sized passes under the island.
    interactive = z.inside || (z.zone && st.latch && !io.move_size_active());
    capture = DRAG_CAPTURE.load(std::memory_order_relaxed);
  } else {
    st.latch = false;
    if (st.was_down == false && DRAG_CAPTURE.load(std::memory_order_relaxed)) {
      DRAG_CAPTURE.store(false, std::memory_order_relaxed);
    }
    interactive = z.inside;
  }
  st.was_down = down;

  st.next_sleep = (down || z.fast) ? kFastPoll : kSlowPoll;

  // The island takes the pointer by itself, before this poll has seen it
  // arrive: a click or a scroll in that first moment must not reach the
  // desktop below.
  std::optional<PageRect> island = island_input_rect(rect);
  if (!st.sent_island || *st.sent_island != island) {
    if (io.window->set_input_island(island).ok()) st.sent_island = island;
  }

  bool keep = interactive || capture;
  if (!st.sent_keep || *st.sent_keep != keep) {
    // Remembered only when it took effect: a failed request is tried again
    // at the next poll, so the window never stays blocking or dead.
    if (io.window->set_ignore_cursor_events(!keep).ok()) st.sent_keep = keep;
  }

  if (z.hover != st.hover) {
    st.hover = z.hover;
    emit_bool(io.app, "hover", z.hover);
  }
  if (z.near != st.near) {
    st.near = z.near;
    emit_bool(io.app, "near", z.near);
  }

  if (++st.polls % 6 != 0) return;
  bool caps = io.input->caps_lock_on();
  if (st.caps && *st.caps != caps) emit_bool(io.app, "capslock", caps);
  st.caps = caps;

  bool valid = rect.w > 1 && rect.h > 1;
  if (valid || rect.nw > 1) {
    ScreenRects q = screen_rects(rect, st.geometry);
    uint8_t answer = io.covers(to_i32_saturating(q.nl), to_i32_saturating(q.nr));
    if (answer != kCoverUnknown && (!st.cover || *st.cover != answer)) {
      st.cover = answer;
      emit_cached(io.app, "cover", Json(answer == kCoverYes));
    }
  }
}

void cursor_loop(const PlatformServices& env, AppHandlePtr app) {
  if (!app) return;
  std::shared_ptr<Window> window = main_window(app);
  if (!window) return;
  Result<std::unique_ptr<PointerInput>> input = env.pointer->open();
  if (!input.ok()) return;
  DesktopQueries& desktop = *env.desktop;
  desktop.keep_answers_on_this_thread();
  CursorIo io{app, window, input.value().get(),
              [&desktop](int32_t x0, int32_t x1) { return foreground_covers_vurev(desktop, x0, x1); },
              [&desktop] { return desktop.move_size_active(); }};
  Clock& clock = *env.clock;
  CursorState state(clock.now());
  for (;;) {
    clock.sleep(state.next_sleep);
    cursor_poll(state, read_hit_rect(), io, clock.now());
  }
}

}  // namespace zarvel
