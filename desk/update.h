// The host's half of self-update: downloads the new version while reporting
// "update-progress" events, verifies its SHA-256, and then either swaps the
// new executable in place of the running one (portable copy) or starts the
// downloaded installer (installed copy). Nothing unverified is ever started.
//
// Blocking; runs on one blocking-pool thread per `update_install` invoke and
// keeps no state between calls. Everything outside comes in `UpdateEnv`.
//
// Return convention: nothing, or the error text the front end shows.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/http_client.h"
#include "platform/os.h"
#include "platform/process.h"
#include "platform/result.h"

namespace zarvel {

inline constexpr const char* UPDATER_USER_AGENT = "zarvel-notch-updater/1.0";
inline constexpr uint64_t kUpdateMaxBytes = 314'572'800;  // 300 MiB
inline constexpr std::chrono::seconds kUpdateDownloadTimeout{600};
inline constexpr std::chrono::milliseconds kUpdateProgressInterval{120};
inline constexpr std::chrono::milliseconds kPortableExitDelay{300};
inline constexpr std::chrono::milliseconds kInstallerExitDelay{700};

struct UpdateEnv {
  HttpClient& http;
  Clock& clock;
  Os& os;
  Files& files;
  ProcessLauncher& processes;
  // Sends one event to the front end; failures are dropped.
  std::function<void(const std::string& event, const std::string& payload_json)> emit;
  std::function<void(const std::string& line)> log;
  // Ends the program after the delay, on a thread of its own.
  std::function<void(std::chrono::milliseconds delay)> exit_after;
};

Status install_update(UpdateEnv& env, const std::string& url, const std::string& sha256,
                      const std::string& version, bool portable);

// `expected` is 64 lower-case hexadecimal digits. On every failure the
// destination file is gone.
Status download_update_file(UpdateEnv& env, const std::string& url, const std::string& expected,
                            const std::string& destination);

void emit_update_progress(UpdateEnv& env, const char* stage, uint64_t done, uint64_t total);

// Puts `fresh` in the place of `exe`, keeping the previous one as the ".old"
// sibling; when the second move fails, the old one is put back and `fresh`
// removed.
Status swap_in_new_exe(Files& files, const std::string& exe, const std::string& fresh);

// The checksum trimmed and lower-cased when it is 64 hexadecimal digits.
std::optional<std::string> valid_sha256(const std::string& text);

// Letters, digits, "-" and "." of `version`, at most 32; "latest" when none.
std::string sanitize_installer_version(const std::string& version);

// "Content-Length" as the download reads it: 0 when absent or unreadable.
uint64_t announced_length(const HttpResponseStart& start);

}  // namespace zarvel
