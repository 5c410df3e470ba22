/*
 * Turns an escaping exception into a log entry: `describe` finds message and location, `log_panic`
 * writes them. `run_guarded` catches on its own thread; what nothing catches reaches
 * `on_terminate`, once the hook is installed.
 */
#include "core/log_panic.h"

#include <cstdlib>

#include "core/log.h"

namespace zarvel {
namespace {

PanicInfo info_at(const std::source_location& where, std::string message) {
  return PanicInfo{where.file_name(), where.line(), where.column(), std::move(message)};
}

// The panic description of an exception in flight, or of none.
PanicInfo describe(std::exception_ptr error, const std::source_location& fallback) {
  if (!error) return info_at(fallback, "terminate called without an active exception");
  try {
    // Rethrowing lets the handlers tell the type. PanicError must come before its base
    // std::exception, or the location it carries would be lost to the fallback.
    std::rethrow_exception(error);
  } catch (const PanicError& e) {
    return e.info();
  } catch (const std::exception& e) {
    return info_at(fallback, e.what());
  } catch (...) {
    return info_at(fallback, "unknown exception");
  }
}

[[noreturn]] void on_terminate() {
  // The pointer is null when terminate was called with no exception in flight; the fallback
  // location is then this line.
  log_panic(describe(std::current_exception(), std::source_location::current()));
  std::abort();
}

}  // namespace

std::string panic_log_text(const PanicInfo& info) {
  return "panic: " + info.file + ":" + std::to_string(info.line) + ":" + std::to_string(info.column) + "\n" +
         info.message;
}

void log_panic(const PanicInfo& info) { append_log_line(panic_log_text(info)); }

void install_panic_hook() { std::set_terminate(on_terminate); }

void panic(std::string message, std::source_location where) {
  throw PanicError(info_at(where, std::move(message)));
}

void run_guarded(const std::function<void()>& body, std::source_location where) {
  try {
    body();
  } catch (...) {
    log_panic(describe(std::current_exception(), where));
  }
}

}  // namespace zarvel
