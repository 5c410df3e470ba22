#include "platform/services.h"

namespace zarvel {
namespace {

// A desktop without windows: nothing is in front, lookups by window or process id find nothing,
// and raising does nothing. The current process id is 0 here, not the real one.
class InertDesktop : public DesktopQueries {
 public:
  std::optional<NativeWindowId> foreground_window() override { return std::nullopt; }
  std::optional<uint32_t> window_process_id(NativeWindowId) override { return std::nullopt; }
  std::optional<std::string> window_class(NativeWindowId) override { return std::nullopt; }
  bool is_iconic(NativeWindowId) override { return false; }
  bool is_visible(NativeWindowId) override { return false; }
  std::optional<ScreenRect> window_rect(NativeWindowId) override { return std::nullopt; }
  std::optional<WindowMonitor> window_monitor(NativeWindowId) override { return std::nullopt; }
  uint32_t current_process_id() override { return 0; }
  std::optional<std::string> process_image_path(uint32_t) override { return std::nullopt; }
  bool move_size_active() override { return false; }
  bool is_desktop_shell(NativeWindowId) override { return false; }
  void raise_to_top(NativeWindowId) override {}
};

// Both sets refuse to open, which by the rule of SystemMeters leaves them closed, and the readers
// still answer empty for a caller that asks anyway.
class InertMeters : public SystemMeters {
 public:
  bool open_base() override { return false; }
  bool open_detail() override { return false; }
  void collect_base() override {}
  void collect_detail() override {}
  std::optional<double> processor_percent() override { return std::nullopt; }
  std::vector<CounterInstance> bytes_received_per_sec() override { return {}; }
  std::vector<CounterInstance> bytes_sent_per_sec() override { return {}; }
  std::vector<CounterInstance> graphics_engines() override { return {}; }
  std::vector<CounterInstance> thermal_zones() override { return {}; }
  std::optional<MemoryStatus> memory() override { return std::nullopt; }
  std::optional<PowerReading> power() override { return std::nullopt; }
  std::optional<InputTicks> input_ticks() override { return std::nullopt; }
};

// Fails instead of answering an empty list, which would read as no program using the capability.
class InertCapabilityUse : public CapabilityUse {
 public:
  Result<std::vector<std::string>> programs_using(Capability) override { return Error{"no capability source"}; }
};

class InertAudio : public AudioEndpoints {
 public:
  OpenedEndpoints open_default_endpoints() override { return {}; }
};

class InertBrightnessReader : public BrightnessReaderLauncher {
 public:
  Result<StartedReader> start(uint32_t) override { return Error{"no brightness reader"}; }
};

class InertPrivileges : public Privileges {
 public:
  bool is_admin() override { return false; }
};

class InertLinks : public LinkOpener {
 public:
  std::optional<int> open(const std::string&) override { return 31; }  // no handler
};

class InertBrightness : public BrightnessSetter {
 public:
  void set_percent(uint8_t) override {}
};

class InertProcesses : public ProcessLauncher {
 public:
  Status spawn_detached(const SpawnRequest&) override { return Error{"no process launcher"}; }
};

// Lookups find nothing and no path exists, yet removals fail instead of passing as done, so a
// caller cannot take a file for deleted.
class InertOs : public Os {
 public:
  Result<std::string> executable_path() override { return Error{"no operating system layer"}; }
  std::optional<std::string> temp_dir() override { return std::nullopt; }
  std::optional<std::string> env(const std::string&) override { return std::nullopt; }
  bool exists(const std::string&) override { return false; }
  Status remove_file(const std::string&) override { return Error{"no operating system layer"}; }
  Status remove_tree(const std::string&) override { return Error{"no operating system layer"}; }
};

// open fails, so a caller that heeds it does not reach the reads and writes, which fail with the
// same text. The sequence number stays 0 and so never signals a change, and every format name is
// registered as 0, which is_format_available then denies.
class InertClipboard : public ClipboardLayer {
 public:
  uint32_t sequence_number() override { return 0; }
  ClipboardFormat register_format(const std::string&) override { return 0; }
  bool is_format_available(ClipboardFormat) override { return false; }
  Status open() override { return Error{kClipboardOccupiedError}; }
  void close() override {}
  Result<std::vector<uint8_t>> read_format(ClipboardFormat) override { return Error{kClipboardOccupiedError}; }
  Status write_text(const std::string&) override { return Error{kClipboardOccupiedError}; }
  Status write_image(const RgbaImage&) override { return Error{kClipboardOccupiedError}; }
};

constexpr const char* kNoSource = "not available on this system";

class InertMedia : public MediaSessions {
 public:
  Status open() override { return Error{kNoSource}; }
  // No session is a success here, not an error. The empty optional is spelled out by type because
  // Result takes a T, and a bare nullopt would need two user-defined conversions to get there.
  Result<std::optional<MediaSessionId>> current_session() override { return std::optional<MediaSessionId>(); }
  Result<std::vector<MediaSessionId>> sessions() override { return std::vector<MediaSessionId>(); }
  Result<std::string> source_app_id(const MediaSessionId&) override { return Error{kNoSource}; }
  Result<MediaProperties> properties(const MediaSessionId&) override { return Error{kNoSource}; }
  Result<MediaTimeline> timeline(const MediaSessionId&) override { return Error{kNoSource}; }
  Result<MediaPlayback> playback(const MediaSessionId&) override { return Error{kNoSource}; }
  Status command(const MediaSessionId&, const MediaSessionCommand&) override { return Error{kNoSource}; }
  Result<MediaArtwork> read_artwork(const MediaSessionId&, uint64_t) override { return Error{kNoSource}; }
};

// Access answers an error, not false, so a missing source can be told from a refused permission.
class InertNotifications : public NotificationSource {
 public:
  Status open() override { return Error{kNoSource}; }
  Result<bool> request_access() override { return Error{kNoSource}; }
  Result<bool> access_status() override { return Error{kNoSource}; }
  Result<std::vector<std::optional<DesktopToast>>> notifications() override { return Error{kNoSource}; }
  Result<std::vector<uint8_t>> app_logo(const DesktopToast&, uint64_t) override { return Error{kNoSource}; }
};

class InertBluetooth : public BluetoothDevices {
 public:
  Result<std::vector<std::optional<std::string>>> connected_names(BluetoothTransport) override {
    return Error{kNoSource};
  }
};

class InertWindows : public WindowControl {
 public:
  std::vector<NativeWindowId> top_level_windows() override { return {}; }
  std::optional<std::string> window_title(NativeWindowId) override { return std::nullopt; }
  void restore(NativeWindowId) override {}
  void activate(NativeWindowId) override {}
  bool is_in_front(NativeWindowId) override { return false; }
  void send_chord(const std::vector<ChordKey>&) override {}
};

class InertFileShell : public FileShell {
 public:
  Status open(const std::string&) override { return Error{"no desktop to open files with"}; }
  Status reveal(const std::string&) override { return Error{"no file manager"}; }
};

class InertUserFolders : public UserFolders {
 public:
  std::optional<std::string> downloads() override { return std::nullopt; }
};

// The catalog is empty, and launch answers 31, the same code InertLinks gives for a link it cannot
// open.
class InertApps : public AppCatalog {
 public:
  std::vector<CatalogApp> apps() override { return {}; }
  std::optional<int> launch(const std::string&, const std::string&) override { return 31; }
};

class InertFilePicker : public FilePicker {
 public:
  Result<std::vector<std::string>> pick(const std::string&) override { return Error{"no file dialog"}; }
};

// The callback is dropped uncalled, so a caller must take the error as the end of the drag.
class InertDragSource : public FileDragSource {
 public:
  Status begin(const std::vector<std::string>&, std::function<void(bool)>) override {
    return Error{"no drag-and-drop"};
  }
};

PlatformServices with_inert_defaults(PlatformServices s) {
  static InertDesktop desktop;
  static InertPrivileges privileges;
  static InertLinks links;
  static InertBrightness brightness;
  static InertProcesses processes;
  static InertOs os;
  static InertClipboard clipboard;
  static InertMedia media;
  static InertNotifications notifications;
  static InertBluetooth bluetooth;
  static InertWindows windows;
  static InertMeters meters;
  static InertCapabilityUse capability_use;
  static InertAudio audio;
  static InertBrightnessReader brightness_reader;
  static InertFileShell file_shell;
  static InertUserFolders user_folders;
  static InertApps apps;
  static InertFilePicker file_picker;
  static InertDragSource drag_source;
  if (!s.desktop) s.desktop = &desktop;
  if (!s.privileges) s.privileges = &privileges;
  if (!s.links) s.links = &links;
  if (!s.brightness) s.brightness = &brightness;
  if (!s.processes) s.processes = &processes;
  if (!s.os) s.os = &os;
  if (!s.clipboard) s.clipboard = &clipboard;
  if (!s.media) s.media = &media;
  if (!s.notifications) s.notifications = &notifications;
  if (!s.bluetooth) s.bluetooth = &bluetooth;
  if (!s.windows) s.windows = &windows;
  if (!s.meters) s.meters = &meters;
  if (!s.capability_use) s.capability_use = &capability_use;
  if (!s.audio) s.audio = &audio;
  if (!s.brightness_reader) s.brightness_reader = &brightness_reader;
  if (!s.file_shell) s.file_shell = &file_shell;
  if (!s.user_folders) s.user_folders = &user_folders;
  if (!s.apps) s.apps = &apps;
  if (!s.file_picker) s.file_picker = &file_picker;
  if (!s.drag_source) s.drag_source = &drag_source;
  return s;
}

// Built on first use, so it works whatever the order of static initialisation in other units.
PlatformServices& installed() {
  static PlatformServices services = with_inert_defaults({});
  return services;
}

}  // namespace

void install_platform_services(const PlatformServices& services) {
  installed() = with_inert_defaults(services);
}

// The reference names the one shared object, so it shows a later install, whereas a pointer copied
// out of it keeps naming the old part.
const PlatformServices& platform_services() { return installed(); }

}  // namespace zarvel
