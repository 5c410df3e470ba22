/*
 * Fetches a new version, proves it against a given SHA-256 and starts it, either over the running
 * executable or as an installer. The body is streamed piece by piece to the file, the digest and a
 * copy of its first bytes, so the whole file is never held in memory here. Length, file format and
 * checksum are then checked in that order, and permissions are set only after all three pass. Each
 * step returns an error already worded for the user, and the first failure stops the rest. The
 * program is told to exit only once the new process has started.
 */
#include "desk/update.h"

#include <memory>

#include "core/program_files.h"
#include "platform/file_path.h"
#include "platform/hex_text.h"
#include "platform/sha256.h"
#include "platform/text_case.h"

namespace zarvel {

namespace {

// The executable format of this platform: an ELF file.
constexpr std::string_view kProgramMagic = "\x7f" "ELF";

// Owner execute: the bit a program's own user needs to start it.
constexpr uint32_t kOwnerExecute = 0100;

// For clean-up where a missing file is as good as a removed one, or where an earlier error matters
// more.
void remove_quietly(Files& files, const std::string& path) { (void)files.remove(path); }

// A fixed set, independent of the locale; bytes above 127 are simply not spaces, whatever the sign
// of char.
bool ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string trim_ascii(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && ascii_space(text[begin])) ++begin;
  while (end > begin && ascii_space(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// Streams the body into the file and the digest. The first failure is kept
// and ends the transfer; the caller deletes the file.
class DownloadWriter : public HttpBodyReader {
 public:
  DownloadWriter(UpdateEnv& env, std::string destination) : env_(env), destination_(std::move(destination)) {}

  // Both callbacks pass through own(), so an error raised here can later be told apart from one
  // raised by the HTTP client.
  Status on_start(const HttpResponseStart& start) override { return own(start_file(start)); }
  Status on_piece(std::string_view piece) override { return own(take_piece(piece)); }

  Status start_file(const HttpResponseStart& start) {
    // Set before anything can fail: it only says that a response began, which chooses between
    // "interrupted" and "failed" in the message.
    started_ = true;
    const bool encoded = start.content_encoding &&
                         !equals_ignoring_ascii_case(trim_ascii(*start.content_encoding), "identity");
    // With a content encoding the announced length counts encoded bytes, which need not match the
    // bytes written. 0 stands for unknown and turns off the length check at the end.
    total_ = encoded ? 0 : announced_length(start);
    // Refused before the file is opened, so an oversized download costs no disk space.
    if (total_ > kUpdateMaxBytes) return Error{"the update file is too large"};
    auto file = env_.files.open_for_writing(destination_);
    if (!file.ok()) return Error{"couldn't save the update: " + file.error()};
    file_ = std::move(file).value();
    // One second back, so the first piece is reported at once.
    last_report_ = env_.clock.now() - std::chrono::seconds(1);
    emit_update_progress(env_, "download", 0, total_);
    return Status::Ok();
  }

  Status take_piece(std::string_view piece) {
    // Collects the first four bytes even when they are split. After a two-byte piece, the next one
    // adds at most two more; once the head is full, nothing is added.
    if (head_.size() < kProgramMagic.size()) head_ += piece.substr(0, kProgramMagic.size() - head_.size());
    digest_.update(piece);
    Status written = file_->write(piece);
    if (!written.ok()) return Error{"couldn't save the update: " + written.error()};
    done_ += piece.size();
    // Counts the bytes that really arrived, which also covers a body with no announced length or a
    // false one.
    if (done_ > kUpdateMaxBytes) return Error{"the update file is too large"};
    const auto now = env_.clock.now();
    // Strictly more than the interval since the last report, so small pieces do not flood the
    // front end. Skipped progress is made up by the final report in download_into.
    if (now - last_report_ > kUpdateProgressInterval) {
      emit_update_progress(env_, "download", done_, total_);
      last_report_ = now;
    }
    return Status::Ok();
  }

  // Closes the file; a failure here loses data, so it fails the download.
  Status close() {
    // Null when the file was never opened or is already closed. The handle is moved out below, so
    // a second close() does nothing and reports success.
    if (file_ == nullptr) return Status::Ok();
    std::unique_ptr<FileWriter> file = std::move(file_);
    Status closed = file->close();
    if (!closed.ok()) return Error{"couldn't save the update: " + closed.error()};
    return Status::Ok();
  }

  bool started() const { return started_; }
  // Whether the transfer ended on an error of ours (already worded for the user).
  bool failed_itself() const { return failed_itself_; }
  uint64_t done() const { return done_; }
  uint64_t total() const { return total_; }
  const std::string& head() const { return head_; }
  // Finishes the running digest, so it belongs after the last piece; download_into calls it once.
  std::string digest_hex() {
    auto digest = digest_.finish();
    return hex_lower(digest);
  }

 private:
  UpdateEnv& env_;
  std::string destination_;
  std::unique_ptr<FileWriter> file_;
  bool started_ = false;
  bool failed_itself_ = false;
  // The size to expect, or 0 when unknown.
  uint64_t total_ = 0;
  uint64_t done_ = 0;
  std::string head_;
  Sha256 digest_;
  Clock::TimePoint last_report_{};

  // Remembers that the failure came from this writer and passes the status on unchanged.
  Status own(Status status) {
    if (!status.ok()) failed_itself_ = true;
    return status;
  }
};

// Runs the transfer and then the checks, but leaves the file in place on failure;
// download_update_file removes it. `expected` must be lower-case, as it is compared as plain text
// with lower-case hex.
Status download_into(UpdateEnv& env, DownloadWriter& writer, const std::string& url, const std::string& expected) {
  HttpRequest request;
  request.url = url;
  request.headers = {{"User-Agent", UPDATER_USER_AGENT}, {"Accept-Encoding", "identity"}, {"Cache-Control", "no-cache"}};
  request.timeout = kUpdateDownloadTimeout;
  // The checksum guards the bytes, but a download handed to plain http by a
  // redirect would still leave the https the update promises.
  request.https_only = true;
  Status got = env.http.get_streamed(request, writer);
  if (!got.ok()) {
    // These errors already say what went wrong for the user, so no "download failed" prefix is put
    // in front.
    if (writer.failed_itself()) return got;
    return Error{(writer.started() ? "download interrupted: " : "download failed: ") + got.error()};
  }
  Status closed = writer.close();
  if (!closed.ok()) return closed;
  // The larger of the two, so done never exceeds total: with an unknown size and 104 bytes
  // received, this reports 104 of 104.
  emit_update_progress(env, "download", writer.done(), std::max(writer.total(), writer.done()));
  // Both directions count: 104 bytes received fail against an announced 105 and against an
  // announced 100.
  if (writer.total() != 0 && writer.total() != writer.done()) return Error{"download incomplete, please try again"};
  // Tested before the checksum, so an HTML error page sent in place of the program gets a clearer
  // message than a mismatch would give.
  if (writer.head() != kProgramMagic) return Error{"the downloaded file is not a Linux program"};
  const std::string actual = writer.digest_hex();
  emit_update_progress(env, "verify", 0, 0);
  if (actual != expected) {
    env.log("update: checksum mismatch, expected " + expected + ", got " + actual);
    return Error{"the downloaded file didn't match the expected checksum"};
  }
  return Status::Ok();
}

// A download is saved as a plain file, which this platform will not start:
// the new version gets the permissions of the program it replaces.
Status take_permissions_of(Files& files, const std::string& exe, const std::string& fresh) {
  // Read from the old program while it still has its own name; after the swap that path is the new
  // file.
  auto facts = files.stat(exe);
  Status set = facts.ok() ? files.set_permissions(fresh, facts.value().permissions) : facts.status();
  if (!set.ok()) return Error{"couldn't replace the app file: " + set.error()};
  return Status::Ok();
}

Status install_portable(UpdateEnv& env, const std::string& url, const std::string& expected,
                        const std::string& version) {
  auto exe = current_exe_path(env.os);
  if (!exe.ok()) return exe.status();
  // A sibling of the program, so the later renames stay within one folder and need no copy across
  // file systems.
  const std::string fresh = exe.value() + ".new";
  Status downloaded = download_update_file(env, url, expected, fresh);
  if (!downloaded.ok()) return downloaded;
  emit_update_progress(env, "install", 0, 0);
  // Done before the swap: a failure here leaves the installed program untouched, and only the
  // download has to be removed.
  Status runnable = take_permissions_of(env.files, exe.value(), fresh);
  if (!runnable.ok()) {
    remove_quietly(env.files, fresh);
    return runnable;
  }
  Status swapped = swap_in_new_exe(env.files, exe.value(), fresh);
  if (!swapped.ok()) return swapped;
  Status started = env.processes.spawn_detached({exe.value(), {kUpdatedFlag}, true});
  if (!started.ok()) {
    // The move replaces the new file in one step: were the old one's way
    // back refused, the program file would still be there.
    (void)env.files.rename(exe.value() + ".old", exe.value());
    return Error{"couldn't start the new version: " + started.error()};
  }
  env.log("update: replaced the portable app with " + version);
  // Only schedules the exit, so this call can still return its success while the new version
  // starts up.
  env.exit_after(kPortableExitDelay);
  return Status::Ok();
}

Status install_with_installer(UpdateEnv& env, const std::string& url, const std::string& expected,
                              const std::string& version) {
  auto temp = env.os.temp_dir();
  if (!temp) return Error{"the system has no temporary folder"};
  const std::string folder = join_path(*temp, kUpdateFolderName);
  Status made = env.files.make_folders(folder);
  if (!made.ok()) return made;
  // Whatever an earlier attempt left; folders and files in use stay.
  if (auto entries = env.files.list(folder); entries.ok()) {
    for (const FolderEntry& entry : entries.value()) {
      // Only direct entries are removed, and a file that cannot be removed does not stop the
      // update.
      if (entry.facts.kind != FileKind::kFolder) remove_quietly(env.files, join_path(folder, entry.name));
    }
  }
  // No ".exe" here: the installer is a program of this platform, made runnable below.
  const std::string destination = join_path(folder, "zarvel-notch-" + sanitize_installer_version(version) + "-setup");
  Status downloaded = download_update_file(env, url, expected, destination);
  if (!downloaded.ok()) return downloaded;
  emit_update_progress(env, "install", 0, 0);
  // The execute bit is added to the permissions the saved file already has: 0644 becomes 0744.
  auto facts = env.files.stat(destination);
  Status runnable =
      facts.ok() ? env.files.set_permissions(destination, facts.value().permissions | kOwnerExecute) : facts.status();
  if (!runnable.ok()) return Error{"couldn't start the installer: " + runnable.error()};
  Status started = env.processes.spawn_detached({destination, {"/P", "/UPDATE", "/R", "/ARGS", kUpdatedFlag}, true});
  if (!started.ok()) return Error{"couldn't start the installer: " + started.error()};
  env.log("update: started installer for " + version);
  env.exit_after(kInstallerExitDelay);
  return Status::Ok();
}

}  // namespace

std::optional<std::string> valid_sha256(const std::string& text) {
  std::string digest = ascii_lower(trim_ascii(text));
  // Measured after trimming, so surrounding blanks do not count towards the 64.
  if (digest.size() != 64) return std::nullopt;
  for (char c : digest) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  }
  return digest;
}

std::string sanitize_installer_version(const std::string& version) {
  std::string out;
  for (char c : version) {
    // Counts kept characters, not those read, so dropped ones do not use up the limit.
    if (out.size() == 32) break;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.') out += c;
  }
  return out.empty() ? "latest" : out;
}

// Gives 0 for text that is no plain decimal number; one leading "+" is allowed, a "-" is not. The
// caller treats 0 as an unknown size.
uint64_t announced_length(const HttpResponseStart& start) {
  if (!start.content_length) return 0;
  std::string text = trim_ascii(*start.content_length);
  if (!text.empty() && text[0] == '+') text.erase(0, 1);
  if (text.empty()) return 0;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Asks whether value * 10 + digit would still fit, before computing it. For
    // 18446744073709551615 the last step compares 1844674407370955161 with the same number and
    // passes; with a final 6 the bound is one lower, and the result is 0.
    if (value > (UINT64_MAX - digit) / 10) return 0;
    value = value * 10 + digit;
  }
  return value;
}

// The payload is put together by hand without escaping, so `stage` must be a plain word, as the
// fixed ones passed here are.
void emit_update_progress(UpdateEnv& env, const char* stage, uint64_t done, uint64_t total) {
  env.emit("update-progress", std::string(R"({"stage":")") + stage + R"(","done":)" + std::to_string(done) +
                                  R"(,"total":)" + std::to_string(total) + "}");
}

Status download_update_file(UpdateEnv& env, const std::string& url, const std::string& expected,
                            const std::string& destination) {
  DownloadWriter writer(env, destination);
  Status result = download_into(env, writer, url, expected);
  // After a broken transfer the writer may still hold the file open, so it is closed before the
  // removal. A file that stood at `destination` beforehand goes as well.
  if (!result.ok()) {
    (void)writer.close();
    remove_quietly(env.files, destination);
  }
  return result;
}

Status swap_in_new_exe(Files& files, const std::string& exe, const std::string& fresh) {
  const std::string old = exe + ".old";
  // Clears the backup of an earlier update so the name is free for the current program.
  remove_quietly(files, old);
  Status kept = files.rename(exe, old);
  // Nothing has moved at this point: the program is still in place and `fresh` is left where it
  // is.
  if (!kept.ok()) return Error{"couldn't replace the app file: " + kept.error()};
  Status placed = files.rename(fresh, exe);
  // For a moment no file has the program's name, so the old one is moved back first, and only then
  // is `fresh` removed.
  if (!placed.ok()) {
    (void)files.rename(old, exe);
    remove_quietly(files, fresh);
    return Error{"couldn't replace the app file: " + placed.error()};
  }
  return Status::Ok();
}

Status install_update(UpdateEnv& env, const std::string& url, const std::string& sha256, const std::string& version,
                      bool portable) {
  if (url.rfind("https://", 0) != 0) return Error{"updates must be downloaded over https"};
  auto expected = valid_sha256(sha256);
  if (!expected) return Error{"the update has no valid checksum"};
  return portable ? install_portable(env, url, *expected, version)
                  : install_with_installer(env, url, *expected, version);
}

}  // namespace zarvel
