// Files and folders by path, for the logic: whole reads with a size limit,
// streamed and exclusive writes, appends, folder listings, facts, renames,
// permissions, new folders and deletions. Linux: `make_linux_files()`
// (platform/linux/linux_platform.h); tests: `FakeFiles`, an in-memory tree
// with failure injection (platform/fake/fake_files.h).
//
// Safe from any thread; a `FileWriter` belongs to the thread that opened it.
// Return convention: a failure carries the system's error text for the call
// ("No such file or directory"), without the path; callers add what the
// user needs to know. Paths are taken as they are, never expanded.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace zarvel {

// Links are followed: a link to a folder is a folder.
enum class FileKind { kFile, kFolder, kOther };

struct FileFacts {
  FileKind kind = FileKind::kOther;
  uint64_t size = 0;         // of a regular file; 0 for anything else
  uint32_t permissions = 0;  // the mode's permission bits (07777)
};

struct FolderEntry {
  std::string name;  // as the file system spells it, not checked as text
  FileFacts facts;
};

// A file opened for writing. Writes go to the system as they come; `close`
// reports what could only be learnt at the end (a full disk). Dropped
// unclosed, the file is closed and any late failure is lost.
class FileWriter {
 public:
  virtual ~FileWriter() = default;
  virtual Status write(std::string_view bytes) = 0;
  virtual Status close() = 0;
};

enum class NewFileOutcome { kCreated, kAlreadyThere };

class Files {
 public:
  virtual ~Files() = default;

  // The whole regular file; fails for anything else (a FIFO or a device
  // would block or never end) and for a file of more than `limit` bytes.
  virtual Result<std::vector<uint8_t>> read(const std::string& path, uint64_t limit) = 0;

  // Creates or empties `path` and opens it for writing.
  virtual Result<std::unique_ptr<FileWriter>> open_for_writing(const std::string& path) = 0;

  // Writes `bytes` into a new file at `path`, only if nothing (not even a
  // dangling link) is there: kAlreadyThere then, and nothing is touched. A
  // file created but not fully written is removed before the failure returns.
  virtual Result<NewFileOutcome> create_new(const std::string& path, std::string_view bytes) = 0;

  // Adds `bytes` at the end of `path` (created when missing) in one write,
  // so lines from several writers stay whole.
  virtual Status append(const std::string& path, std::string_view bytes) = 0;

  virtual Result<FileFacts> stat(const std::string& path) = 0;

  // The entries of `folder` without "." and "..", in no particular order.
  // Facts are read only for names `wanted` accepts (all when it is empty),
  // and only those are listed: a folder of thousands of files costs no more
  // than its names. An entry whose facts cannot be read (gone meanwhile, a
  // dangling link) is left out.
  using NameFilter = std::function<bool(std::string_view name)>;
  virtual Result<std::vector<FolderEntry>> list(const std::string& folder, const NameFilter& wanted = {}) = 0;

  // Moves `from` to `to`, replacing a file at `to`; both on one file system.
  virtual Status rename(const std::string& from, const std::string& to) = 0;

  // Sets the permission bits (07777) of `path`.
  virtual Status set_permissions(const std::string& path, uint32_t permissions) = 0;

  // Makes `folder` and its missing parents; fine when it exists already.
  virtual Status make_folders(const std::string& folder) = 0;

  // Deletes a file, a link or an empty folder.
  virtual Status remove(const std::string& path) = 0;
};

}  // namespace zarvel
