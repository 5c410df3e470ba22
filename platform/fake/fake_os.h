// A scriptable operating system for start-up tests: an in-memory set of
// paths, environment and executable path, with failure injection and a
// record of every deletion. Thread-safe.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/os.h"

namespace zarvel {

class FakeOs : public Os {
 public:
  std::mutex mu;
  std::optional<std::string> exe = std::string("/opt/zarvel/zarvel-vurev");
  std::string exe_error = "No such file or directory";
  std::optional<std::string> temp = std::string("/tmp");
  std::map<std::string, std::string> environment;
  std::set<std::string> paths;  // what exists
  // Paths whose deletion fails this many more times ("busy").
  std::map<std::string, int> busy;
  std::vector<std::string> removals;  // every remove_* call, in order
  std::vector<std::string> error_lines;  // written to the standard error stream

  Result<std::string> executable_path() override {
    std::lock_guard<std::mutex> lock(mu);
    if (!exe) return Error{exe_error};
    return *exe;
  }
  std::optional<std::string> temp_dir() override {
    std::lock_guard<std::mutex> lock(mu);
    return temp;
  }
  std::optional<std::string> env(const std::string& name) override {
    std::lock_guard<std::mutex> lock(mu);
    auto it = environment.find(name);
    if (it == environment.end()) return std::nullopt;
    return it->second;
  }
  bool exists(const std::string& path) override {
    std::lock_guard<std::mutex> lock(mu);
    return paths.count(path) > 0;
  }
  Status remove_file(const std::string& path) override { return remove(path); }
  void write_error_line(const std::string& line) override {
    std::lock_guard<std::mutex> lock(mu);
    error_lines.push_back(line);
  }
  Status remove_tree(const std::string& path) override {
    Status s = remove(path);
    if (!s.ok()) return s;
    std::lock_guard<std::mutex> lock(mu);
    for (auto it = paths.begin(); it != paths.end();) {
      it = it->rfind(path + "/", 0) == 0 ? paths.erase(it) : std::next(it);
    }
    return Status::Ok();
  }

 private:
  Status remove(const std::string& path) {
    std::lock_guard<std::mutex> lock(mu);
    removals.push_back(path);
    auto b = busy.find(path);
    if (b != busy.end() && b->second > 0) {
      --b->second;
      return Error{"Device or resource busy"};
    }
    if (!paths.erase(path)) return Error{"No such file or directory"};
    return Status::Ok();
  }
};

}  // namespace zarvel
