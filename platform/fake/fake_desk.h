// Fakes of the desktop's file and app facilities: the file shell, the user's
// folders, the app catalog, the file dialog and the drag source. Each records
// its calls and answers as scripted. Thread-safe.
#pragma once

#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/app_catalog.h"
#include "platform/drag_source.h"
#include "platform/fake/fake_hold.h"
#include "platform/file_picker.h"
#include "platform/file_shell.h"
#include "platform/user_folders.h"

namespace zarvel {

class FakeFileShell : public FileShell {
 public:
  std::mutex mu;
  std::vector<std::string> opened;
  std::vector<std::string> revealed;
  std::optional<std::string> fail_with;
  std::vector<LateFailure> late;  // each open's and reveal's late listener, in order

  Status open(const std::string& path, LateFailure late_failure) override {
    {
      std::lock_guard<std::mutex> lock(mu);
      late.push_back(std::move(late_failure));
    }
    return record(&opened, path);
  }
  Status reveal(const std::string& path, LateFailure late_failure) override {
    {
      std::lock_guard<std::mutex> lock(mu);
      late.push_back(std::move(late_failure));
    }
    return record(&revealed, path);
  }

 private:
  Status record(std::vector<std::string>* calls, const std::string& path) {
    std::lock_guard<std::mutex> lock(mu);
    calls->push_back(path);
    if (fail_with) return Error{*fail_with};
    return Status::Ok();
  }
};

class FakeUserFolders : public UserFolders {
 public:
  std::optional<std::string> home_folder;
  std::optional<std::string> downloads_folder;
  std::optional<std::string> home() override { return home_folder; }
  std::optional<std::string> downloads() override { return downloads_folder; }
};

class FakeAppCatalog : public AppCatalog {
 public:
  struct Launch {
    std::string target;
    std::string args;
  };
  std::mutex mu;
  std::vector<CatalogApp> listed;
  std::vector<Launch> launches;
  std::optional<LaunchFailure> launch_failure;
  std::vector<LateLaunchFailure> late;  // each launch's late listener, in order
  std::vector<std::string> found_targets;

  std::vector<CatalogApp> apps() override {
    std::lock_guard<std::mutex> lock(mu);
    return listed;
  }
  std::optional<LaunchFailure> launch(const std::string& target, const std::string& args,
                                      LateLaunchFailure late_failure) override {
    std::lock_guard<std::mutex> lock(mu);
    launches.push_back({target, args});
    late.push_back(std::move(late_failure));
    return launch_failure;
  }
  bool found(const std::string& target) override {
    std::lock_guard<std::mutex> lock(mu);
    return std::find(found_targets.begin(), found_targets.end(), target) != found_targets.end();
  }
};

class FakeFilePicker : public FilePicker {
 public:
  std::mutex mu;
  Result<std::vector<std::string>> answer = std::vector<std::string>{};
  std::vector<std::string> titles;
  FakeHold user;  // holds the dialog open while armed

  Result<std::vector<std::string>> pick(const std::string& title) override {
    {
      std::lock_guard<std::mutex> lock(mu);
      titles.push_back(title);
    }
    user.pass();
    std::lock_guard<std::mutex> lock(mu);
    return answer;
  }
};

// Keeps the drag open until the test ends it; `start_error` refuses to start.
class FakeDragSource : public FileDragSource {
 public:
  std::vector<std::vector<std::string>> drags;
  std::function<void(bool)> pending_end;
  std::optional<std::string> start_error;

  Status begin(const std::vector<std::string>& paths, std::function<void(bool)> on_end) override {
    drags.push_back(paths);
    if (start_error) return Error{*start_error};
    pending_end = std::move(on_end);
    return Status::Ok();
  }
};

}  // namespace zarvel
