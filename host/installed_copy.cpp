/*
 * Finds out whether a package owns the executable and shares one check among its callers. `answer`
 * replies from `known_` or queues the call, and the first queued call submits the job; `settle`
 * stores the outcome and answers the queue.
 */
#include "host/installed_copy.h"

#include <utility>

#include "platform/json.h"

namespace zarvel {

InstalledCopy INSTALLED_COPY;

bool app_is_installed(Os& os, PackageFiles& packages) {
  auto exe = os.executable_path();
  if (!exe.ok()) return false;
  auto owned = packages.owns(exe.value());
  return owned.ok() && owned.value();
}

void InstalledCopy::answer(const PlatformServices& env, const Invoke& invoke, BlockingPool& pool) {
  std::optional<bool> known;
  {
    std::lock_guard<std::mutex> lock(mu_);
    known = known_;
    if (!known) {
      // Queued under the same lock that read `known_`, so `settle` cannot slip in between and
      // leave this call unanswered.
      waiting_.push_back(invoke);
      if (checking_) return;
      checking_ = true;
    }
  }
  if (known) return invoke.resolve(Json(*known));
  BlockingPool::Job job;
  job.run = [this, &env] { settle(app_is_installed(*env.os, *env.packages), ""); };
  job.cancel = [this] { settle(std::nullopt, "task `app_installed` was cancelled before it ran"); };
  Status submitted = pool.submit(std::move(job));
  if (!submitted.ok()) settle(std::nullopt, "task `app_installed` could not be started: " + submitted.error());
}

void InstalledCopy::settle(std::optional<bool> installed, const std::string& error) {
  std::vector<Invoke> waiting;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // An empty value after a cancelled or unsubmitted check lets the next call start another.
    known_ = installed;
    checking_ = false;
    // Taken out under the lock and answered after it, so a callback may call `answer` again
    // without deadlock.
    waiting.swap(waiting_);
  }
  for (const Invoke& invoke : waiting) {
    if (installed) {
      invoke.resolve(Json(*installed));
    } else {
      invoke.reject(error);
    }
  }
}

void InstalledCopy::reset_for_testing() {
  std::lock_guard<std::mutex> lock(mu_);
  known_.reset();
  checking_ = false;
  waiting_.clear();
}

}  // namespace zarvel
