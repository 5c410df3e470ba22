// A clipboard for tests: scripted content per format, a settable change
// counter, a "held by another program" switch, per-call failure injection and
// a record of every call and every write.
//
// Thread-safe: the watcher under test may call it from its own thread.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/clipboard.h"

namespace zarvel {

class FakeClipboard : public ClipboardLayer {
 public:
  FakeClipboard();

  // ---- Scripting (lock `mu` when another thread is running) ----
  std::mutex mu;
  uint32_t sequence = 1;
  // Current content: format id -> bytes (text as UTF-8 bytes).
  std::map<ClipboardFormat, std::vector<uint8_t>> content;
  // Formats reported present but whose read fails.
  std::set<ClipboardFormat> unreadable;
  // Formats present whose read fails with this text.
  std::map<ClipboardFormat, std::string> read_errors;
  // The next `opens_failing` open() calls fail with the occupied text.
  int opens_failing = 0;
  // Names whose registration fails (answers 0).
  std::set<std::string> failing_registrations;
  // Write failures: when set, write_text / write_image fail with this error.
  std::optional<std::string> write_text_error;
  std::optional<std::string> write_image_error;

  // Every call in order: "open", "close", "read(13)", "available(17)",
  // "register(PNG)", "write_text", "write_image".
  std::vector<std::string> calls;
  std::vector<std::string> texts_written;
  std::vector<RgbaImage> images_written;

  // Replaces the content (as another program copying) and raises the counter.
  void copy(std::map<ClipboardFormat, std::vector<uint8_t>> new_content);
  void copy_text(const std::string& text);
  ClipboardFormat format_id(const std::string& name);  // registers when new
  std::vector<std::string> calls_snapshot();
  int open_count();  // open() calls so far

  uint32_t sequence_number() override;
  ClipboardFormat register_format(const std::string& name) override;
  bool is_format_available(ClipboardFormat format) override;
  Status open() override;
  void close() override;
  Result<std::vector<uint8_t>> read_format(ClipboardFormat format) override;
  Status write_text(const std::string& text) override;
  Status write_image(const RgbaImage& image) override;

 private:
  ClipboardFormat format_id_locked(const std::string& name);
  // Every way in opens the clipboard first: fails while scripted failures
  // are left, using one up.
  Status take_open_locked();
  std::map<std::string, ClipboardFormat> registered_;
  ClipboardFormat next_format_ = 0xC000;
  bool open_ = false;
};

}  // namespace zarvel
