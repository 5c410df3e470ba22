// Files for tests: an in-memory tree of absolute paths ("/" is always there,
// links are not modelled), a record of every call, and failure injection
// per operation and path, so a test can make any one step fail as a disk
// would.
//
// Thread-safe. A failing call does nothing but fail, except `create_new`'s
// write, which leaves no file, as the interface promises.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"

namespace zarvel {

class FakeFiles : public Files {
 public:
  enum class Op { kRead, kOpen, kWrite, kClose, kCreate, kAppend, kStat, kList, kRename, kSetPermissions,
                  kMakeFolders, kRemove };

  // The next `times` calls of `op` on `path` (a rename's source; a writer's
  // file for kWrite and kClose) fail with `error`.
  void fail(Op op, const std::string& path, const std::string& error, int times = 1);

  // Puts a file (and its missing parent folders) into the tree.
  void add_file(const std::string& path, std::string_view bytes, uint32_t permissions = 0644);
  void add_folder(const std::string& path);
  // The file's bytes; nothing when no file is there.
  std::optional<std::string> bytes(const std::string& path);
  bool exists(const std::string& path);
  // Every call so far as "<op> <path>" ("rename <from> <to>"), in order.
  std::vector<std::string> calls();
  // The file and folder paths under `folder`, sorted.
  std::vector<std::string> paths_under(const std::string& folder);

  Result<std::vector<uint8_t>> read(const std::string& path, uint64_t limit) override;
  Result<std::unique_ptr<FileWriter>> open_for_writing(const std::string& path) override;
  Result<NewFileOutcome> create_new(const std::string& path, std::string_view bytes) override;
  Status append(const std::string& path, std::string_view bytes) override;
  Result<FileFacts> stat(const std::string& path) override;
  Result<std::vector<FolderEntry>> list(const std::string& folder, const NameFilter& wanted) override;
  Status rename(const std::string& from, const std::string& to) override;
  Status set_permissions(const std::string& path, uint32_t permissions) override;
  Status make_folders(const std::string& folder) override;
  Status remove(const std::string& path) override;

 private:
  struct Node {
    FileKind kind = FileKind::kFile;
    std::string bytes;
    uint32_t permissions = 0644;
  };
  struct Fault {
    Op op;
    std::string path;
    std::string error;
    int times;
  };
  class Writer;

  // All called with `mu_` held.
  std::optional<Error> take_fault(Op op, const std::string& path, const std::string& call);
  std::optional<Error> parent_missing(const std::string& path) const;
  Status write_piece(const std::string& path, std::string_view bytes);
  Status close_writer(const std::string& path);

  std::mutex mu_;
  std::map<std::string, Node> tree_;
  std::vector<Fault> faults_;
  std::vector<std::string> calls_;
};

}  // namespace zarvel
