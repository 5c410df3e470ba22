// What the system workers cost at rest, pass by pass, with this machine's
// real sources: the sampler's once-a-second pass (and its parts), the audio
// worker's 120 ms pass while nothing changes, the camera walk over /proc, and
// the Downloads watcher's pass over a folder of 10,000 finished files.
// Prints the CPU time of each (this thread's) per pass, median and worst,
// and what that makes per second of rest. The page is a stand-in that drops
// every event.
//
// Usage: monitor_passes_bench [passes]   (default 200)
// run.sh gives it a private X server and sound server.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/state.h"
#include "desk/downloads.h"
#include "monitors/audio.h"
#include "monitors/capability.h"
#include "monitors/system_sampler.h"
#include "platform/fake/fake_clock.h"
#include "platform/fake/fake_framework.h"
#include "platform/fake/test_files.h"
#include "platform/linux/camera_use.h"
#include "platform/linux/linux_platform.h"
#include "platform/services.h"

using namespace zarvel;

namespace {

double thread_cpu_us() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

struct Figure {
  double median_us, worst_us;
};

Figure time_passes(int passes, const std::function<void()>& pass) {
  std::vector<double> us;
  for (int i = 0; i < passes; ++i) {
    double t0 = thread_cpu_us();
    pass();
    us.push_back(thread_cpu_us() - t0);
  }
  std::sort(us.begin(), us.end());
  return {us[us.size() / 2], us.back()};
}

void row(const char* what, Figure f, double per_second) {
  std::printf("%-40s %10.1f %10.1f %12.3f\n", what, f.median_us, f.worst_us, f.median_us * per_second / 1e4);
}

}  // namespace

int main(int argc, char** argv) {
  const int passes = argc > 1 ? std::atoi(argv[1]) : 200;
  LinuxPlatform linux_parts;
  const PlatformServices env = linux_parts.services();
  auto app = std::make_shared<FakeApp>();

  env.desktop->keep_answers_on_this_thread();  // as the sampler's thread does
  SamplerIo io;
  io.app = app;
  io.meters = env.meters;
  io.desktop = env.desktop;
  io.capability = env.capability_use;
  io.place_at_top_center = [] {};
  io.reassert_topmost = [] {};
  io.note_front_window = [](FrontWindow) {};
  SamplerState state = start_sys_sampler(*env.meters);
  ALWAYS_ON_TOP = false;

  std::printf("%-40s %10s %10s %12s\n", "pass (CPU of the calling thread)", "median us", "worst us",
              "% of a core");
  row("sampler pass, System panel closed", time_passes(passes, [&] { sys_sampler_pass(state, io); }), 1);
  SYS_DETAIL = true;
  row("sampler pass, System panel open", time_passes(passes, [&] { sys_sampler_pass(state, io); }), 1);
  SYS_DETAIL = false;
  row("  of which: base counters", time_passes(passes, [&] {
        env.meters->collect_base();
        (void)env.meters->processor_percent();
        (void)env.meters->bytes_received_per_sec();
        (void)env.meters->bytes_sent_per_sec();
      }), 1);
  row("  of which: memory, power, idle", time_passes(passes, [&] {
        (void)env.meters->memory();
        (void)env.meters->power();
        (void)env.meters->input_ticks();
      }), 1);
  std::optional<ForegroundApp> front;
  row("  of which: foreground and full screen", time_passes(passes, [&] {
        update_foreground_app(*env.desktop, front);
        (void)foreground_is_full_screen(*env.desktop);
      }), 1);
  row("  of which: microphone users", time_passes(passes, [&] {
        (void)apps_using_capability(*env.capability_use, Capability::kMicrophone);
      }), 1);
  row("  of which: camera users", time_passes(passes, [&] {
        (void)apps_using_capability(*env.capability_use, Capability::kCamera);
      }), 1);
  row("camera walk over /proc (no /dev/video*)", time_passes(passes / 10 + 1, [&] {
        (void)programs_with_video_devices("/proc");
      }), 0);

  AudioWorker worker = start_audio_worker(*env.audio, std::chrono::steady_clock::now());
  auto now = std::chrono::steady_clock::now();
  row("audio pass, nothing changed (8.3/s)", time_passes(passes, [&] {
        now += kAudioPoll;
        audio_pass(worker, std::nullopt, *env.audio, now, app);
      }), 1000.0 / kAudioPoll.count());

  // What users keep: thousands of finished files beside a running download.
  TempDir downloads;
  for (int i = 0; i < 10'000; ++i) std::ofstream(downloads.path() / ("file " + std::to_string(i) + ".pdf")) << "x";
  std::ofstream(downloads.path() / "film.mkv.part") << "partial";
  FakeClock clock;  // the pass's one-second wait passes at once
  std::unique_ptr<Files> files = make_linux_files();
  DownloadsWatcher watcher(downloads.path().string(), *files, clock, app);
  row("downloads pass, 10,000 finished files", time_passes(passes / 10 + 1, [&] { watcher.pass(); }), 1);

  std::printf("events sent: %zu \"sys\", %zu \"volume\", %zu \"downloads\"\n", app->payloads_of("sys").size(),
              app->payloads_of("volume").size(), app->payloads_of("downloads").size());
  return 0;
}
