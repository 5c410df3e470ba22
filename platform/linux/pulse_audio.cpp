/*
 * Answers questions about volume, mute and recording streams from a cached Snapshot of the sound
 * server. Callers take the loop lock, and `refresh` queries the server only when `dirty` is set:
 * the callbacks fill `building`, which replaces `snapshot` once the four requests are through and
 * the connection still stands. Subscription events and the endpoints' own sets mark `dirty`. Only
 * `open_default_endpoints` makes a connection; the endpoints and `recording_programs` fail while
 * there is none.
 */
#include "platform/linux/pulse_audio.h"

#include <pulse/pulseaudio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>

namespace zarvel {
namespace {

struct Device {
  pa_cvolume volume{};
  bool muted = false;
  bool is_monitor = false;
  // Recordings refer to their source by this number, while the maps are keyed by name;
  // `recording_programs` joins the two.
  uint32_t index = PA_INVALID_INDEX;
};

// `pid` and `binary` are what the client says of itself in its property list, and either may be
// empty.
struct Recording {
  uint32_t source = PA_INVALID_INDEX;
  std::string pid;
  std::string binary;
};

struct Snapshot {
  std::string default_sink, default_source;
  std::map<std::string, Device> sinks, sources;
  std::vector<Recording> recordings;
};

std::optional<std::string> exe_of(const std::string& pid) {
  // The text becomes part of a path, so anything but digits is refused.
  if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  char buf[4096];
  std::string link = "/proc/" + pid + "/exe";
  ssize_t n = readlink(link.c_str(), buf, sizeof buf);
  // readlink cuts a long target silently and adds no terminator, so a result that fills the whole
  // buffer may be incomplete and is dropped.
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) return std::nullopt;
  return std::string(buf, static_cast<size_t>(n));
}

std::string prop(pa_proplist* list, const char* key) {
  const char* v = list ? pa_proplist_gets(list, key) : nullptr;
  return v ? v : "";
}

}  // namespace

struct PulseAudio::Impl {
  pa_threaded_mainloop* loop = nullptr;
  pa_context* context = nullptr;
  bool dirty = true;
  // Set while a thread waits for the server inside connect or refresh (the
  // loop lock is let go during the wait): others wait for it to finish
  // rather than see half an answer or pull the connection from under it.
  bool busy = false;
  Snapshot snapshot;  // what readers see
  Snapshot building;  // filled by the callbacks of a refresh

  // --- everything below runs with the loop lock held ---

  static void on_state(pa_context*, void* self) {
    pa_threaded_mainloop_signal(static_cast<Impl*>(self)->loop, 0);
  }
  static void on_event(pa_context*, pa_subscription_event_type_t, uint32_t, void* self) {
    // Only marks the snapshot as old. This runs on the loop's own thread, which must not wait for
    // a server answer; the next `refresh` does the reading.
    static_cast<Impl*>(self)->dirty = true;
  }
  static void on_done(pa_context*, int, void* self) { pa_threaded_mainloop_signal(static_cast<Impl*>(self)->loop, 0); }

  bool ready() const { return context && pa_context_get_state(context) == PA_CONTEXT_READY; }

  // Waiting releases the loop lock, and one signal wakes waiters of all kinds, hence the loop
  // around the state. A lost connection cancels the operation, which ends the wait too. A null
  // operation, a request that could not be sent, is skipped.
  void wait(pa_operation* op) {
    if (!op) return;
    while (pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa_threaded_mainloop_wait(loop);
    pa_operation_unref(op);
  }

  void wait_while_busy() {
    while (busy) pa_threaded_mainloop_wait(loop);
  }

  bool connect() {
    wait_while_busy();
    // Checked after the wait, because the thread waited for may just have made the connection.
    if (ready()) return true;
    busy = true;
    bool ok = connect_now();
    busy = false;
    // Wakes the threads in `wait_while_busy`; without it they could sleep on after `busy` is
    // cleared.
    pa_threaded_mainloop_signal(loop, 0);
    return ok;
  }

  bool connect_now() {
    // A context that failed or was terminated cannot be connected again, so it is replaced by a
    // new one.
    if (context) {
      pa_context_disconnect(context);
      pa_context_unref(context);
      context = nullptr;
    }
    context = pa_context_new(pa_threaded_mainloop_get_api(loop), "zarvel notch");
    if (!context) return false;
    pa_context_set_state_callback(context, on_state, this);
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
    for (;;) {
      pa_context_state_t s = pa_context_get_state(context);
      if (s == PA_CONTEXT_READY) break;
      // The states on the way to READY count as good; FAILED and TERMINATED do not, and end the
      // wait.
      if (!PA_CONTEXT_IS_GOOD(s)) return false;
      pa_threaded_mainloop_wait(loop);
    }
    // Subscribing comes before the first read that `dirty` asks for, so a change during or after
    // that read is announced and not missed.
    pa_context_set_subscribe_callback(context, on_event, this);
    auto mask = static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE |
                                                    PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT | PA_SUBSCRIPTION_MASK_SERVER);
    wait(pa_context_subscribe(context, mask, on_done, this));
    dirty = true;
    return true;
  }

  static void on_server(pa_context*, const pa_server_info* info, void* self) {
    auto* me = static_cast<Impl*>(self);
    if (info) {
      me->building.default_sink = info->default_sink_name ? info->default_sink_name : "";
      me->building.default_source = info->default_source_name ? info->default_source_name : "";
    }
    pa_threaded_mainloop_signal(me->loop, 0);
  }
  static void on_sink(pa_context*, const pa_sink_info* info, int eol, void* self) {
    auto* me = static_cast<Impl*>(self);
    // `eol` is 0 for an entry, positive at the end of the list and negative on an error; both of
    // the latter wake the waiter. The info is valid only during the callback, so its values are
    // copied.
    if (info && eol == 0) me->building.sinks[info->name] = Device{info->volume, info->mute != 0, false, info->index};
    if (eol) pa_threaded_mainloop_signal(me->loop, 0);
  }
  static void on_source(pa_context*, const pa_source_info* info, int eol, void* self) {
    auto* me = static_cast<Impl*>(self);
    if (info && eol == 0) {
      me->building.sources[info->name] =
          Device{info->volume, info->mute != 0, info->monitor_of_sink != PA_INVALID_INDEX, info->index};
    }
    if (eol) pa_threaded_mainloop_signal(me->loop, 0);
  }
  static void on_output(pa_context*, const pa_source_output_info* info, int eol, void* self) {
    auto* me = static_cast<Impl*>(self);
    if (info && eol == 0) {
      me->building.recordings.push_back(Recording{info->source, prop(info->proplist, PA_PROP_APPLICATION_PROCESS_ID),
                                                  prop(info->proplist, PA_PROP_APPLICATION_PROCESS_BINARY)});
    }
    if (eol) pa_threaded_mainloop_signal(me->loop, 0);
  }

  // Reads the server's state again when it announced a change.
  bool refresh() {
    wait_while_busy();
    if (!ready()) return false;
    if (!dirty) return true;
    busy = true;
    // Cleared first: a change announced while we read marks it again.
    dirty = false;
    // Starting from empty makes devices and recordings that have gone disappear.
    building = Snapshot{};
    wait(pa_context_get_server_info(context, on_server, this));
    wait(pa_context_get_sink_info_list(context, on_sink, this));
    wait(pa_context_get_source_info_list(context, on_source, this));
    wait(pa_context_get_source_output_info_list(context, on_output, this));
    // A connection lost halfway leaves `building` incomplete, so the old snapshot stays. `dirty`
    // may be false then, but `connect_now` sets it again.
    const bool ok = ready();
    if (ok) snapshot = std::move(building);
    busy = false;
    pa_threaded_mainloop_signal(loop, 0);
    return ok;
  }

  // The pointer leads into `snapshot`: use it before the loop lock is let go, waits included,
  // since another thread's refresh may replace the maps.
  const Device* device(bool sink, const std::string& name) {
    if (!refresh()) return nullptr;
    auto& devices = sink ? snapshot.sinks : snapshot.sources;
    auto it = devices.find(name);
    return it == devices.end() ? nullptr : &it->second;
  }
};

namespace {

class Lock {
 public:
  explicit Lock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
  ~Lock() { pa_threaded_mainloop_unlock(loop_); }

 private:
  pa_threaded_mainloop* loop_;
};

// Bound to a device name, not to whatever is the default later. Reads and `set_level` look the
// name up afresh, so a device that was removed gives an error.
class PulseEndpoint : public EndpointVolume {
 public:
  PulseEndpoint(std::shared_ptr<PulseAudio::Impl> impl, bool sink, std::string name)
      : impl_(std::move(impl)), sink_(sink), name_(std::move(name)) {}

  Result<float> level() override {
    Lock lock(impl_->loop);
    const Device* d = impl_->device(sink_, name_);
    if (!d) return Error{"the audio device is gone"};
    // The loudest channel stands for the device: channels at 50% and 25% read as 0.5.
    // Amplification beyond 100% is reported as 1.
    const double level = static_cast<double>(pa_cvolume_max(&d->volume)) / PA_VOLUME_NORM;
    return static_cast<float>(std::min(level, 1.0));
  }

  Result<bool> muted() override {
    Lock lock(impl_->loop);
    const Device* d = impl_->device(sink_, name_);
    if (!d) return Error{"the audio device is gone"};
    return d->muted;
  }

  Status set_level(float level) override {
    Lock lock(impl_->loop);
    const Device* d = impl_->device(sink_, name_);
    if (!d) return Error{"the audio device is gone"};
    pa_cvolume volume = d->volume;
    // Scaling keeps the balance between the channels.
    const auto target = static_cast<pa_volume_t>(std::clamp(level, 0.0f, 1.0f) * PA_VOLUME_NORM + 0.5f);
    // The loudest channel gets the target and the others follow in proportion: 80% and 40% set to
    // level 0.4 become 40% and 20%.
    pa_cvolume_scale(&volume, target);
    pa_operation* op = sink_ ? pa_context_set_sink_volume_by_name(impl_->context, name_.c_str(), &volume,
                                                                  PulseAudio::Impl::on_done, impl_.get())
                             : pa_context_set_source_volume_by_name(impl_->context, name_.c_str(), &volume,
                                                                    PulseAudio::Impl::on_done, impl_.get());
    return finish(op);
  }

  Status set_muted(bool muted) override {
    Lock lock(impl_->loop);
    if (!impl_->ready()) return Error{"no sound server"};
    pa_operation* op = sink_ ? pa_context_set_sink_mute_by_name(impl_->context, name_.c_str(), muted,
                                                                PulseAudio::Impl::on_done, impl_.get())
                             : pa_context_set_source_mute_by_name(impl_->context, name_.c_str(), muted,
                                                                  PulseAudio::Impl::on_done, impl_.get());
    return finish(op);
  }

 private:
  Status finish(pa_operation* op) {
    if (!op) return Error{pa_strerror(pa_context_errno(impl_->context))};
    // `dirty` is set after the wait, not before: the wait lets the lock go, and another thread's
    // refresh could read the old value and clear the mark.
    impl_->wait(op);
    // The next read shows what the server made of it.
    impl_->dirty = true;
    return Status::Ok();
  }

  std::shared_ptr<PulseAudio::Impl> impl_;
  bool sink_;
  std::string name_;
};

}  // namespace

PulseAudio::PulseAudio() : impl_(std::make_shared<Impl>()) {
  impl_->loop = pa_threaded_mainloop_new();
  // A null `loop` stands for "no sound server" from here on; the public calls and the destructor
  // test it before touching the loop.
  if (impl_->loop && pa_threaded_mainloop_start(impl_->loop) < 0) {
    pa_threaded_mainloop_free(impl_->loop);
    impl_->loop = nullptr;
  }
}

PulseAudio::~PulseAudio() {
  if (!impl_->loop) return;
  // Stopping joins the loop's thread, so it must happen without the loop lock; afterwards no
  // callback runs and the context can be released without locking.
  pa_threaded_mainloop_stop(impl_->loop);
  if (impl_->context) {
    pa_context_disconnect(impl_->context);
    pa_context_unref(impl_->context);
  }
  pa_threaded_mainloop_free(impl_->loop);
}

OpenedEndpoints PulseAudio::open_default_endpoints() {
  OpenedEndpoints out;
  if (!impl_->loop) return out;
  Lock lock(impl_->loop);
  if (!impl_->connect() || !impl_->refresh()) return out;
  const Snapshot& s = impl_->snapshot;
  // The default's name may be empty or missing from the list; the speaker is then left unset.
  if (s.sinks.count(s.default_sink)) out.speaker = std::make_unique<PulseEndpoint>(impl_, true, s.default_sink);
  // With no capture device the default source is an output's monitor,
  // which is no microphone.
  if (auto source = s.sources.find(s.default_source); source != s.sources.end() && !source->second.is_monitor) {
    out.microphone = std::make_unique<PulseEndpoint>(impl_, false, s.default_source);
  }
  return out;
}

Result<std::vector<std::string>> PulseAudio::recording_programs() {
  if (!impl_->loop) return Error{"no sound server"};
  Lock lock(impl_->loop);
  if (!impl_->refresh()) return Error{"no sound server"};
  // Rebuilt for each call from the snapshot. A recording whose source index is not in it is left
  // out below.
  std::map<uint32_t, bool> monitor_by_index;
  for (const auto& [name, d] : impl_->snapshot.sources) monitor_by_index[d.index] = d.is_monitor;
  std::vector<std::string> out;
  for (const Recording& r : impl_->snapshot.recordings) {
    auto it = monitor_by_index.find(r.source);
    // Recording what another output plays (a visualiser) is no microphone use.
    if (it == monitor_by_index.end() || it->second) continue;
    // The path from /proc is preferred. When the link cannot be read, the client's own binary name
    // serves, and a stream with neither is omitted. A program with two streams appears twice.
    if (auto exe = exe_of(r.pid)) {
      out.push_back(*exe);
    } else if (!r.binary.empty()) {
      out.push_back(r.binary);
    }
  }
  return out;
}

}  // namespace zarvel
