// The fatal-error hook: every fatal error of every thread becomes one
// "panic: " entry in the log (location, then the message on the next line).
//
// A fatal error is raised with `panic(...)`. On a thread whose entry is
// wrapped in `run_guarded`, it ends only that thread after the log entry; on
// the main thread (or anywhere unguarded) it ends the process through the
// terminate handler that `install_panic_hook` puts in place. Safe from any
// thread.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <source_location>
#include <string>

namespace zarvel {

struct PanicInfo {
  std::string file;
  uint32_t line = 0;
  uint32_t column = 0;
  std::string message;
};

// The exception that carries a fatal error and where it was raised.
class PanicError : public std::exception {
 public:
  explicit PanicError(PanicInfo info) : info_(std::move(info)) {}
  const char* what() const noexcept override { return info_.message.c_str(); }
  const PanicInfo& info() const { return info_; }

 private:
  PanicInfo info_;
};

// "panic: FILE:LINE:COLUMN\nMESSAGE"
std::string panic_log_text(const PanicInfo& info);

// Writes the entry; nothing else (no report on the standard error stream).
void log_panic(const PanicInfo& info);

// Replaces the process's terminate handler: it logs the fatal error in
// flight (if any) and aborts with a non-zero exit code.
void install_panic_hook();

[[noreturn]] void panic(std::string message, std::source_location where = std::source_location::current());

// Runs a thread's body; a fatal error or any other exception escaping it is
// logged as a panic and ends only this thread. `where` names the thread's
// start for errors that carry no location of their own.
void run_guarded(const std::function<void()>& body,
                 std::source_location where = std::source_location::current());

}  // namespace zarvel
