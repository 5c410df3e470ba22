// Global hotkeys on X11: passive key grabs on the root window, one XCB
// connection per hotkey thread. Grabs are sent as checked requests, so a
// combination another client already holds comes back as BadAccess on this
// connection alone: no process-wide Xlib error handler is involved, and
// GDK's display is never touched.
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "platform/linux/linux_platform.h"
#include "platform/hotkeys.h"

namespace zarvel {
namespace {

constexpr uint8_t kBadAccess = 10;
// A keysym, not a keycode: find_num_lock_mask looks up which keys carry it and which modifier
// those keys drive.
constexpr uint32_t kXkNumLock = 0xff7f;

// The app-hotkey wishes handed to the open queue; shared by the queue and
// the system, so a late waker never writes to a queue that is gone.
struct Mailbox {
  // Guards app_hotkeys. wake_fd needs no lock, being set before the mailbox is published and not
  // changed afterwards.
  std::mutex mu;
  std::deque<bool> app_hotkeys;
  // Closed with the last reference, so a waker never writes to a reused
  // descriptor.
  int wake_fd = -1;
  ~Mailbox() {
    if (wake_fd >= 0) close(wake_fd);
  }
};

// The mailbox of the open queue, if any.
struct OpenMailbox {
  std::mutex mu;
  // Weak, so the system does not keep a closed queue's mailbox and descriptor alive.
  std::weak_ptr<Mailbox> box;
};

// The keysym a key stands for (digits, letters and space only).
std::optional<uint32_t> keysym_for(uint32_t key) {
  if (key == kKeySpace) return 0x20;
  if (key >= '0' && key <= '9') return key;
  // Keysyms of letters and digits equal their ASCII codes, and a key's unshifted symbol is the
  // lower-case letter: 'K' (0x4B) becomes 0x6B.
  if (key >= 'A' && key <= 'Z') return key + ('a' - 'A');
  return std::nullopt;
}

// Owns one connection and the grabs made on it. grabs_ has no lock, so registering, unregistering
// and next() belong on one thread; other threads reach the queue through its mailbox alone, which
// is also how they wake a blocked next().
class X11HotkeyQueue : public HotkeyQueue {
 public:
  static Result<std::unique_ptr<HotkeyQueue>> open(std::shared_ptr<OpenMailbox> open_box) {
    int screen_number = 0;
    xcb_connection_t* conn = xcb_connect(nullptr, &screen_number);
    // xcb_connect reports failure through a connection in an error state, which must still be
    // disconnected to free it.
    if (!conn || xcb_connection_has_error(conn)) {
      if (conn) xcb_disconnect(conn);
      return Error{"cannot open the display"};
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn));
    // The display name picks the screen: ":0.1" gives screen_number 1, so one step. Running out of
    // screens leaves rem at 0.
    for (int i = 0; i < screen_number && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) {
      xcb_disconnect(conn);
      return Error{"cannot open the display"};
    }
    // Non-blocking because next() reads until nothing is left; a blocking descriptor would hang
    // there.
    int wake_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_fd < 0) {
      xcb_disconnect(conn);
      return Error{"cannot create the thread's message queue"};
    }
    // The constructor is private, out of make_unique's reach. From here on the queue owns the
    // connection and its mailbox the descriptor.
    auto queue = std::unique_ptr<X11HotkeyQueue>(new X11HotkeyQueue(conn, it.data->root, wake_fd, open_box));
    return std::unique_ptr<HotkeyQueue>(std::move(queue));
  }

  ~X11HotkeyQueue() override {
    {
      std::lock_guard<std::mutex> lock(open_box_->mu);
      // A queue opened later may have put its own mailbox here; that one must stay.
      if (open_box_->box.lock() == mailbox_) open_box_->box.reset();
    }
    // The server drops a client's passive grabs when its connection closes, so they need no
    // ungrabbing here.
    xcb_disconnect(conn_);
  }

  Status register_hotkey(int id, uint32_t modifiers, uint32_t key) override {
    if (grabs_.count(id)) return Error{"Hot key is already registered."};
    std::optional<uint32_t> keysym = keysym_for(key);
    if (!keysym) return Error{"This key cannot be used as a hotkey."};
    std::optional<xcb_keycode_t> keycode = keycode_for(*keysym);
    if (!keycode) return Error{"This key is not on the keyboard."};
    Grab grab{*keycode, x_modifiers(modifiers), (modifiers & kModNoRepeat) != 0};

    // One grab per Caps Lock / Num Lock combination, so the hotkey works
    // whatever their state.
    std::vector<xcb_void_cookie_t> cookies;
    // All variants are sent before any answer is awaited, which saves a round trip for each.
    for (uint16_t lock : lock_variants()) {
      cookies.push_back(xcb_grab_key_checked(conn_, 1, root_, grab.mods | lock, grab.keycode,
                                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    bool taken = false;
    bool failed = false;
    for (xcb_void_cookie_t cookie : cookies) {
      if (xcb_generic_error_t* error = xcb_request_check(conn_, cookie)) {
        (error->error_code == kBadAccess ? taken : failed) = true;
        std::free(error);
      }
    }
    if (taken || failed) {
      // Some variants may have been granted before one was refused; they are given back so that a
      // failed registration leaves nothing grabbed. Ungrabbing does not touch another client's
      // grab.
      ungrab(grab);
      return Error{taken ? "Hot key is already registered." : "The hotkey could not be registered."};
    }
    grabs_[id] = grab;
    return Status::Ok();
  }

  Status unregister_hotkey(int id) override {
    auto it = grabs_.find(id);
    if (it == grabs_.end()) return Error{"Hot key is not registered."};
    ungrab(it->second);
    grabs_.erase(it);
    return Status::Ok();
  }

  // Blocks until there is something to report: waiting wishes first, then X events. Returns
  // nothing only once the connection has broken.
  std::optional<HotkeyEvent> next() override {
    for (;;) {
      if (std::optional<HotkeyEvent> wish = take_wish()) return wish;
      // Must be emptied before poll: XCB may have read events into its own queue while waiting for
      // a reply, and those no longer make the socket readable.
      while (xcb_generic_event_t* event = xcb_poll_for_event(conn_)) {
        std::optional<HotkeyEvent> press = handle(event);
        std::free(event);
        if (press) return press;
      }
      if (xcb_connection_has_error(conn_)) return std::nullopt;
      pollfd fds[2] = {{xcb_get_file_descriptor(conn_), POLLIN, 0}, {mailbox_->wake_fd, POLLIN, 0}};
      poll(fds, 2, -1);
      uint64_t count;
      // The first read resets the counter and the next one fails, ending the loop. Wishes are
      // looked at after this, so one pushed meanwhile is either found at the top of the loop or
      // leaves the descriptor readable again.
      while (read(mailbox_->wake_fd, &count, sizeof count) > 0) {
      }
    }
  }

 private:
  // One hotkey as granted. `mods` leaves out the Caps Lock and Num Lock bits; `down` lasts from a
  // reported press until the key is really up.
  struct Grab {
    xcb_keycode_t keycode = 0;
    uint16_t mods = 0;
    bool no_repeat = false;
    bool down = false;
  };

  X11HotkeyQueue(xcb_connection_t* conn, xcb_window_t root, int wake_fd, std::shared_ptr<OpenMailbox> open_box)
      : conn_(conn), root_(root), mailbox_(std::make_shared<Mailbox>()), open_box_(std::move(open_box)) {
    mailbox_->wake_fd = wake_fd;
    // Found once, before any grab, so grabbing and ungrabbing go through the same lock variants.
    num_lock_mask_ = find_num_lock_mask();
    std::lock_guard<std::mutex> lock(open_box_->mu);
    // Published last, when the descriptor is in place. If another queue was open, wishes go to
    // this one from now on.
    open_box_->box = mailbox_;
  }

  std::optional<HotkeyEvent> take_wish() {
    std::lock_guard<std::mutex> lock(mailbox_->mu);
    if (mailbox_->app_hotkeys.empty()) return std::nullopt;
    bool on = mailbox_->app_hotkeys.front();
    mailbox_->app_hotkeys.pop_front();
    return HotkeyEvent{HotkeyEvent::Kind::kAppHotkeys, 0, on};
  }

  std::optional<HotkeyEvent> handle(xcb_generic_event_t* event) {
    // The top bit only marks events sent by another client, so it is masked off.
    uint8_t type = event->response_type & 0x7F;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return std::nullopt;
    auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
    // Lock bits are left out of the comparison: Ctrl with Caps Lock on arrives as 0x06, and masked
    // with 0x4D it is 0x04, plain Ctrl.
    uint16_t relevant = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
    for (auto& [id, grab] : grabs_) {
      if (grab.keycode != key->detail) continue;
      if (type == XCB_KEY_RELEASE) {
        // Auto-repeat sends a release before every repeated press; only a
        // key that is really up ends the hold.
        if (!key_is_down(grab.keycode)) grab.down = false;
        // Goes on to the other grabs of this key. Modifiers are not compared for a release, since
        // the user may let go of Ctrl before the letter.
        continue;
      }
      if ((key->state & relevant) != grab.mods) continue;
      if (grab.down && grab.no_repeat) return std::nullopt;
      grab.down = true;
      return HotkeyEvent{HotkeyEvent::Kind::kPressed, id, false};
    }
    return std::nullopt;
  }

  bool key_is_down(xcb_keycode_t keycode) {
    xcb_query_keymap_reply_t* reply = xcb_query_keymap_reply(conn_, xcb_query_keymap(conn_), nullptr);
    // Without an answer the key counts as up, so a hold cannot stay stuck and swallow later
    // presses.
    if (!reply) return false;
    // One bit per keycode: 38 is bit 6 of byte 4.
    bool down = (reply->keys[keycode / 8] >> (keycode % 8)) & 1;
    std::free(reply);
    return down;
  }

  void ungrab(const Grab& grab) {
    for (uint16_t lock : lock_variants()) xcb_ungrab_key(conn_, grab.keycode, root_, grab.mods | lock);
    // These requests only sit in XCB's buffer until flushed; if next() then slept, the server
    // would go on holding the grab.
    xcb_flush(conn_);
  }

  std::vector<uint16_t> lock_variants() const {
    std::vector<uint16_t> v = {0, XCB_MOD_MASK_LOCK};
    // With Num Lock on 0x10 the variants are 0, 0x02, 0x10 and 0x12; without a Num Lock key just
    // the first two.
    if (num_lock_mask_) {
      v.push_back(num_lock_mask_);
      v.push_back(num_lock_mask_ | XCB_MOD_MASK_LOCK);
    }
    return v;
  }

  // kModNoRepeat has no X counterpart; register_hotkey keeps it in the Grab instead.
  static uint16_t x_modifiers(uint32_t modifiers) {
    uint16_t mods = 0;
    if (modifiers & kModAlt) mods |= XCB_MOD_MASK_1;
    if (modifiers & kModControl) mods |= XCB_MOD_MASK_CONTROL;
    if (modifiers & kModShift) mods |= XCB_MOD_MASK_SHIFT;
    if (modifiers & kModSuper) mods |= XCB_MOD_MASK_4;
    return mods;
  }

  // The keycodes whose symbols include `keysym`, first column first.
  std::vector<xcb_keycode_t> keycodes_for(uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(conn_);
    uint8_t first = setup->min_keycode;
    uint8_t count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* reply =
        xcb_get_keyboard_mapping_reply(conn_, xcb_get_keyboard_mapping(conn_, first, count), nullptr);
    std::vector<xcb_keycode_t> found;
    if (!reply) return found;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
    int per = reply->keysyms_per_keycode;
    // Columns on the outside, so a key giving the symbol unshifted comes before one that needs
    // Shift for it; keycode_for takes the first.
    for (int column = 0; column < per; ++column) {
      for (int k = 0; k < count; ++k) {
        if (syms[k * per + column] == keysym) found.push_back(static_cast<xcb_keycode_t>(first + k));
      }
    }
    std::free(reply);
    return found;
  }

  std::optional<xcb_keycode_t> keycode_for(uint32_t keysym) {
    std::vector<xcb_keycode_t> codes = keycodes_for(keysym);
    if (codes.empty()) return std::nullopt;
    return codes.front();
  }

  // Finds which of the eight modifiers Num Lock drives, as this depends on the keyboard setup.
  // Returns 0 when there is none or the server does not answer.
  uint16_t find_num_lock_mask() {
    std::vector<xcb_keycode_t> num_lock = keycodes_for(kXkNumLock);
    if (num_lock.empty()) return 0;
    xcb_get_modifier_mapping_reply_t* reply =
        xcb_get_modifier_mapping_reply(conn_, xcb_get_modifier_mapping(conn_), nullptr);
    if (!reply) return 0;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply);
    uint16_t mask = 0;
    for (int mod = 0; mod < 8 && !mask; ++mod) {
      for (int k = 0; k < reply->keycodes_per_modifier; ++k) {
        xcb_keycode_t code = codes[mod * reply->keycodes_per_modifier + k];
        for (xcb_keycode_t n : num_lock) {
          // Unused slots hold 0. A match in row 4 gives 1 << 4, which is 0x10.
          if (code && code == n) mask = static_cast<uint16_t>(1u << mod);
        }
      }
    }
    std::free(reply);
    return mask;
  }

  xcb_connection_t* conn_;
  xcb_window_t root_;
  std::shared_ptr<Mailbox> mailbox_;
  std::shared_ptr<OpenMailbox> open_box_;
  uint16_t num_lock_mask_ = 0;
  std::map<int, Grab> grabs_;
};

class X11Hotkeys : public HotkeySystem {
 public:
  Result<std::unique_ptr<HotkeyQueue>> open_queue() override { return X11HotkeyQueue::open(open_box_); }

  void wake_with_app_hotkeys(bool on) override {
    std::shared_ptr<Mailbox> box;
    {
      std::lock_guard<std::mutex> lock(open_box_->mu);
      // Holding a strong reference keeps the descriptor open through the write below, even if the
      // queue is destroyed meanwhile. With no queue open, the wish is dropped.
      box = open_box_->box.lock();
    }
    if (!box) return;
    std::lock_guard<std::mutex> lock(box->mu);
    // Pushed before the descriptor is written, so a thread woken by it finds the wish.
    box->app_hotkeys.push_back(on);
    uint64_t one = 1;
    (void)!write(box->wake_fd, &one, sizeof one);
  }

 private:
  std::shared_ptr<OpenMailbox> open_box_ = std::make_shared<OpenMailbox>();
};

}  // namespace

std::unique_ptr<HotkeySystem> make_x11_hotkeys() { return std::make_unique<X11Hotkeys>(); }

}  // namespace zarvel
