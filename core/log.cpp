/*
 * Keeps the target of the log, a `Files` pointer and a path, under one mutex, and appends each
 * message there.
 */
#include "core/log.h"

#include <mutex>

#include "platform/file_path.h"

namespace zarvel {
namespace {

std::mutex g_mu;
Files* g_files = nullptr;
std::string g_path;

}  // namespace

void set_log_folder(Files* files, const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_mu);
  g_files = files;
  g_path = join_path(folder, kLogFileName);
}

std::optional<std::string> log_file_path() {
  std::lock_guard<std::mutex> lock(g_mu);
  if (g_files == nullptr) return std::nullopt;
  return g_path;
}

void append_log_line(const std::string& message) {
  Files* files;
  std::string path;
  {
    // Copies both together so that they belong to the same `set_log_folder` call, then writes
    // without the lock, so a slow write delays no other thread.
    std::lock_guard<std::mutex> lock(g_mu);
    files = g_files;
    path = g_path;
  }
  if (files == nullptr) return;
  // One append per line keeps a line whole whatever other writers do.
  (void)files->append(path, message + "\n");
}

}  // namespace zarvel
