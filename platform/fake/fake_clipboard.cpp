/*
 * An in-memory clipboard for tests that logs calls by name, keeps what was written and fails as
 * the test's fields tell it to. The methods that touch its state run under `mu`, directly or
 * through the method they call. Helpers ending in `_locked` expect the caller to hold `mu`
 * already, since locking it twice on one thread is not allowed. Reading needs a successful `open`
 * first, while the write methods do their own opening.
 */
#include "platform/fake/fake_clipboard.h"

#include <algorithm>

namespace zarvel {

FakeClipboard::FakeClipboard() = default;

// Stands for another program copying: the content is replaced and the sequence number moves on,
// but nothing is logged in `calls`.
void FakeClipboard::copy(std::map<ClipboardFormat, std::vector<uint8_t>> new_content) {
  std::lock_guard<std::mutex> lock(mu);
  content = std::move(new_content);
  ++sequence;
}

void FakeClipboard::copy_text(const std::string& text) {
  // Takes no lock here because `copy` does. The bytes are stored as given, with no conversion or
  // terminator.
  copy({{kClipboardFormatUnicodeText, std::vector<uint8_t>(text.begin(), text.end())}});
}

ClipboardFormat FakeClipboard::format_id(const std::string& name) {
  std::lock_guard<std::mutex> lock(mu);
  return format_id_locked(name);
}

ClipboardFormat FakeClipboard::format_id_locked(const std::string& name) {
  auto it = registered_.find(name);
  if (it != registered_.end()) return it->second;
  // A name gets its id on first use and keeps it, so asking through `format_id` or
  // `register_format` gives the same number.
  ClipboardFormat id = next_format_++;
  registered_[name] = id;
  return id;
}

std::vector<std::string> FakeClipboard::calls_snapshot() {
  std::lock_guard<std::mutex> lock(mu);
  return calls;
}

int FakeClipboard::open_count() {
  std::lock_guard<std::mutex> lock(mu);
  // Counts attempts, failed ones included; the opening inside a write is not logged as "open".
  return static_cast<int>(std::count(calls.begin(), calls.end(), "open"));
}

uint32_t FakeClipboard::sequence_number() {
  std::lock_guard<std::mutex> lock(mu);
  return sequence;
}

ClipboardFormat FakeClipboard::register_format(const std::string& name) {
  std::lock_guard<std::mutex> lock(mu);
  calls.push_back("register(" + name + ")");
  if (failing_registrations.count(name)) return 0;
  return format_id_locked(name);
}

bool FakeClipboard::is_format_available(ClipboardFormat format) {
  std::lock_guard<std::mutex> lock(mu);
  calls.push_back("available(" + std::to_string(format) + ")");
  return content.count(format) > 0;
}

Status FakeClipboard::take_open_locked() {
  // Counts down over `open` and both write methods together: with 2, the next two attempts fail
  // and the third succeeds.
  if (opens_failing > 0) {
    --opens_failing;
    return Error{kClipboardOccupiedError};
  }
  return Status::Ok();
}

Status FakeClipboard::open() {
  std::lock_guard<std::mutex> lock(mu);
  calls.push_back("open");
  Status opened = take_open_locked();
  if (!opened.ok()) return opened;
  open_ = true;
  return Status::Ok();
}

void FakeClipboard::close() {
  std::lock_guard<std::mutex> lock(mu);
  calls.push_back("close");
  open_ = false;
}

Result<std::vector<uint8_t>> FakeClipboard::read_format(ClipboardFormat format) {
  std::lock_guard<std::mutex> lock(mu);
  calls.push_back("read(" + std::to_string(format) + ")");
  if (!open_) return Error{"clipboard not open"};
  auto it = content.find(format);
  if (it == content.end() || unreadable.count(format)) return Error{"format unavailable"};
  if (auto error = read_errors.find(format); error != read_errors.end()) return Error{error->second};
  return it->second;
}

Status FakeClipboard::write_text(const std::string& text) {
  std::lock_guard<std::mutex> lock(mu);
  calls.push_back("write_text");
  // An occupied clipboard is reported before the scripted write error, and either failure leaves
  // the content and sequence number as they were.
  Status opened = take_open_locked();
  if (!opened.ok()) return opened;
  if (write_text_error) return Error{*write_text_error};
  texts_written.push_back(text);
  content = {{kClipboardFormatUnicodeText, std::vector<uint8_t>(text.begin(), text.end())}};
  ++sequence;
  return Status::Ok();
}

Status FakeClipboard::write_image(const RgbaImage& image) {
  std::lock_guard<std::mutex> lock(mu);
  calls.push_back("write_image");
  Status opened = take_open_locked();
  if (!opened.ok()) return opened;
  if (write_image_error) return Error{*write_image_error};
  // The image is recorded only here; `content` does not change, though the sequence number does.
  images_written.push_back(image);
  ++sequence;
  return Status::Ok();
}

}  // namespace zarvel
