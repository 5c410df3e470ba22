/*
 * Keeps files and folders as nodes in one sorted map from absolute path to node, so a folder's
 * contents are found by comparing path text. An interface call takes `mu_`, then passes through
 * take_fault, which records it and may answer with a scripted error before the tree is looked at
 * or changed. An open writer holds only a path and comes back through write_piece and close_writer
 * under the same lock. The test's own helpers, such as add_file and bytes, are neither recorded
 * nor made to fail.
 */
#include "platform/fake/fake_files.h"

#include <algorithm>

namespace zarvel {
namespace {

constexpr const char* kNotFound = "No such file or directory";
constexpr const char* kNotFolder = "Not a directory";
constexpr const char* kIsFolder = "Is a directory";

const char* op_name(FakeFiles::Op op) {
  switch (op) {
    case FakeFiles::Op::kRead: return "read";
    case FakeFiles::Op::kOpen: return "open";
    case FakeFiles::Op::kWrite: return "write";
    case FakeFiles::Op::kClose: return "close";
    case FakeFiles::Op::kCreate: return "create";
    case FakeFiles::Op::kAppend: return "append";
    case FakeFiles::Op::kStat: return "stat";
    case FakeFiles::Op::kList: return "list";
    case FakeFiles::Op::kRename: return "rename";
    case FakeFiles::Op::kSetPermissions: return "set_permissions";
    case FakeFiles::Op::kMakeFolders: return "make_folders";
    case FakeFiles::Op::kRemove: return "remove";
  }
  return "?";
}

std::string parent_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  // "/a/b" gives "/a", while "/a" and "/" both give "/". Loops that walk upwards rely on this to
  // end at "/".
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

bool is_under(const std::string& path, const std::string& folder) {
  // The added slash keeps siblings apart: "/a/b" is under "/a", but "/ab" is not. A folder is not
  // under itself. "/" already ends in a slash and must not get a second one.
  const std::string prefix = folder == "/" ? "/" : folder + "/";
  return path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// Refers to the tree by path, not by node, because a node may be erased or moved while the writer
// is open. The FakeFiles object must outlive its writers.
class FakeFiles::Writer : public FileWriter {
 public:
  Writer(FakeFiles& files, std::string path) : files_(files), path_(std::move(path)) {}
  Status write(std::string_view bytes) override {
    std::lock_guard<std::mutex> lock(files_.mu_);
    return files_.write_piece(path_, bytes);
  }
  Status close() override {
    if (closed_) return Status::Ok();
    // Set before the outcome is known, so a close that fails is final too: a second close answers
    // Ok, is not recorded and uses up no fault.
    closed_ = true;
    std::lock_guard<std::mutex> lock(files_.mu_);
    return files_.close_writer(path_);
  }

 private:
  FakeFiles& files_;
  std::string path_;
  bool closed_ = false;
};

void FakeFiles::fail(Op op, const std::string& path, const std::string& error, int times) {
  std::lock_guard<std::mutex> lock(mu_);
  // Faults for the same operation and path queue up: the earlier one is used up before the later
  // one starts.
  faults_.push_back({op, path, error, times});
}

void FakeFiles::add_file(const std::string& path, std::string_view bytes, uint32_t permissions) {
  // Must come before the lock: add_folder takes `mu_` itself, and a std::mutex cannot be locked
  // twice by one thread.
  add_folder(parent_of(path));
  std::lock_guard<std::mutex> lock(mu_);
  tree_[path] = {FileKind::kFile, std::string(bytes), permissions};
}

void FakeFiles::add_folder(const std::string& path) {
  std::lock_guard<std::mutex> lock(mu_);
  // Assigns each level up to, but not including, "/", so a folder already there goes back to 0755
  // and a file in the way becomes a folder. add_file does the same to its parents.
  for (std::string p = path; p != "/"; p = parent_of(p)) tree_[p] = {FileKind::kFolder, "", 0755};
}

std::optional<std::string> FakeFiles::bytes(const std::string& path) {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = tree_.find(path);
  if (it == tree_.end() || it->second.kind != FileKind::kFile) return std::nullopt;
  return it->second.bytes;
}

bool FakeFiles::exists(const std::string& path) {
  std::lock_guard<std::mutex> lock(mu_);
  return path == "/" || tree_.count(path) > 0;
}

std::vector<std::string> FakeFiles::calls() {
  std::lock_guard<std::mutex> lock(mu_);
  return calls_;
}

std::vector<std::string> FakeFiles::paths_under(const std::string& folder) {
  std::lock_guard<std::mutex> lock(mu_);
  std::vector<std::string> out;
  for (const auto& [path, node] : tree_) {
    if (is_under(path, folder)) out.push_back(path);
  }
  return out;
}

std::optional<Error> FakeFiles::take_fault(Op op, const std::string& path, const std::string& call) {
  // Recorded before the faults are searched, so calls() shows failed calls as well.
  calls_.push_back(std::string(op_name(op)) + " " + call);
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    if (it->op != op || it->path != path) continue;
    Error error{it->error};
    // The error was copied out first because erase destroys the entry. With `times` 2, the first
    // call leaves 1, the second reaches 0 and erases the fault, and the third gets through. A
    // count of 0 or less still fails one call.
    if (--it->times <= 0) faults_.erase(it);
    return error;
  }
  return std::nullopt;
}

std::optional<Error> FakeFiles::parent_missing(const std::string& path) const {
  const std::string parent = parent_of(path);
  // "/" counts as present without a node, so it is answered before the lookup.
  if (parent == "/") return std::nullopt;
  auto it = tree_.find(parent);
  if (it == tree_.end()) return Error{kNotFound};
  if (it->second.kind != FileKind::kFolder) return Error{kNotFolder};
  return std::nullopt;
}

Status FakeFiles::write_piece(const std::string& path, std::string_view bytes) {
  // create_new comes through here as well, so it records "create" and then "write", and a kWrite
  // fault on its path hits it too.
  if (auto fault = take_fault(Op::kWrite, path, path)) return *fault;
  // Like an open file that was deleted meanwhile: the bytes go nowhere.
  auto it = tree_.find(path);
  if (it != tree_.end()) it->second.bytes.append(bytes);
  return Status::Ok();
}

Status FakeFiles::close_writer(const std::string& path) {
  if (auto fault = take_fault(Op::kClose, path, path)) return *fault;
  return Status::Ok();
}

Result<std::vector<uint8_t>> FakeFiles::read(const std::string& path, uint64_t limit) {
  std::lock_guard<std::mutex> lock(mu_);
  if (auto fault = take_fault(Op::kRead, path, path)) return *fault;
  auto it = tree_.find(path);
  if (it == tree_.end()) return Error{kNotFound};
  if (it->second.kind != FileKind::kFile) return Error{"not a regular file"};
  // The limit is inclusive: with a limit of 10, ten bytes are read and eleven are refused.
  if (it->second.bytes.size() > limit) return Error{"File too large"};
  return std::vector<uint8_t>(it->second.bytes.begin(), it->second.bytes.end());
}

Result<std::unique_ptr<FileWriter>> FakeFiles::open_for_writing(const std::string& path) {
  std::lock_guard<std::mutex> lock(mu_);
  if (auto fault = take_fault(Op::kOpen, path, path)) return *fault;
  if (auto missing = parent_missing(path)) return *missing;
  auto it = tree_.find(path);
  if (it != tree_.end() && it->second.kind == FileKind::kFolder) return Error{kIsFolder};
  if (it == tree_.end()) {
    tree_[path] = {FileKind::kFile, "", 0644};
  } else {
    // Opening empties an existing file at once but keeps its permissions. The fault check came
    // earlier, so a scripted open failure leaves the old bytes in place.
    it->second.bytes.clear();
  }
  return std::unique_ptr<FileWriter>(std::make_unique<Writer>(*this, path));
}

Result<NewFileOutcome> FakeFiles::create_new(const std::string& path, std::string_view bytes) {
  std::lock_guard<std::mutex> lock(mu_);
  if (auto fault = take_fault(Op::kCreate, path, path)) return *fault;
  // A folder at the path counts as already there too. This is an outcome, not an error, and the
  // existing node is left untouched.
  if (tree_.count(path)) return NewFileOutcome::kAlreadyThere;
  if (auto missing = parent_missing(path)) return *missing;
  // The node has to exist before write_piece, which drops the bytes when it finds none.
  tree_[path] = {FileKind::kFile, "", 0644};
  Status written = write_piece(path, bytes);
  if (!written.ok()) {
    // Takes the empty file away again, so after a failed write the same path can be created anew.
    tree_.erase(path);
    return Error{written.error()};
  }
  return NewFileOutcome::kCreated;
}

Status FakeFiles::append(const std::string& path, std::string_view bytes) {
  std::lock_guard<std::mutex> lock(mu_);
  if (auto fault = take_fault(Op::kAppend, path, path)) return *fault;
  if (auto missing = parent_missing(path)) return *missing;
  // A missing file is created here with Node's defaults, a regular file with 0644, so the kind
  // check below only refuses a folder that was already there.
  Node& node = tree_[path];
  if (node.kind != FileKind::kFile) return Error{kIsFolder};
  node.bytes.append(bytes);
  return Status::Ok();
}

Result<FileFacts> FakeFiles::stat(const std::string& path) {
  std::lock_guard<std::mutex> lock(mu_);
  if (auto fault = take_fault(Op::kStat, path, path)) return *fault;
  if (path == "/") return FileFacts{FileKind::kFolder, 0, 0755};
  auto it = tree_.find(path);
  if (it == tree_.end()) return Error{kNotFound};
  const Node& n = it->second;
  return FileFacts{n.kind, n.kind == FileKind::kFile ? n.bytes.size() : 0, n.permissions};
}

Result<std::vector<FolderEntry>> FakeFiles::list(const std::string& folder, const NameFilter& wanted) {
  std::lock_guard<std::mutex> lock(mu_);
  if (auto fault = take_fault(Op::kList, folder, folder)) return *fault;
  if (folder != "/") {
    auto it = tree_.find(folder);
    if (it == tree_.end()) return Error{kNotFound};
    if (it->second.kind != FileKind::kFolder) return Error{kNotFolder};
  }
  std::vector<FolderEntry> out;
  for (const auto& [path, node] : tree_) {
    // Only direct children pass: for "/a", "/a/b" matches but "/a/b/c" has the parent "/a/b". "/"
    // is its own parent and would otherwise list itself.
    if (parent_of(path) != folder || path == "/") continue;
    const std::string name = path.substr(path.rfind('/') + 1);
    // An empty filter lets every name through. The filter runs with `mu_` held, so it must not
    // call back into this object.
    if (wanted && !wanted(name)) continue;
    out.push_back({name, {node.kind, node.kind == FileKind::kFile ? node.bytes.size() : 0, node.permissions}});
  }
  return out;
}

Status FakeFiles::rename(const std::string& from, const std::string& to) {
  std::lock_guard<std::mutex> lock(mu_);
  // The fault is looked up by the source alone, while the record holds both paths.
  if (auto fault = take_fault(Op::kRename, from, from + " " + to)) return *fault;
  auto source = tree_.find(from);
  if (source == tree_.end()) return Error{kNotFound};
  if (auto missing = parent_missing(to)) return *missing;
  // Has to precede the target check, which would refuse a folder renamed to itself.
  if (from == to) return Status::Ok();
  auto target = tree_.find(to);
  if (target != tree_.end() && target->second.kind == FileKind::kFolder) return Error{kIsFolder};
  // Moved nodes wait here so the loop does not meet those it has just renamed. Renaming "/a" to
  // "/b" turns "/a/x" into "/b" plus "/x". A file already at the target is overwritten when they
  // are put back.
  std::map<std::string, Node> moved;
  for (auto it = tree_.begin(); it != tree_.end();) {
    if (it->first == from || is_under(it->first, from)) {
      moved[to + it->first.substr(from.size())] = std::move(it->second);
      it = tree_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& [path, node] : moved) tree_[path] = std::move(node);
  return Status::Ok();
}

Status FakeFiles::set_permissions(const std::string& path, uint32_t permissions) {
  std::lock_guard<std::mutex> lock(mu_);
  if (auto fault = take_fault(Op::kSetPermissions, path, path)) return *fault;
  auto it = tree_.find(path);
  if (it == tree_.end()) return Error{kNotFound};
  // Keeps the low twelve bits: read, write and execute for owner, group and others, plus setuid,
  // setgid and sticky.
  it->second.permissions = permissions & 07777;
  return Status::Ok();
}

Status FakeFiles::make_folders(const std::string& folder) {
  std::lock_guard<std::mutex> lock(mu_);
  if (auto fault = take_fault(Op::kMakeFolders, folder, folder)) return *fault;
  // Collected from the deepest folder upwards and then walked in reverse, so "/a/b/c" makes "/a",
  // "/a/b" and "/a/b/c" in that order. Folders already there keep their permissions, unlike in
  // add_folder.
  std::vector<std::string> chain;
  for (std::string p = folder; p != "/"; p = parent_of(p)) chain.push_back(p);
  for (auto p = chain.rbegin(); p != chain.rend(); ++p) {
    auto it = tree_.find(*p);
    if (it == tree_.end()) {
      tree_[*p] = {FileKind::kFolder, "", 0755};
    } else if (it->second.kind != FileKind::kFolder) {
      return Error{kNotFolder};
    }
  }
  return Status::Ok();
}

Status FakeFiles::remove(const std::string& path) {
  std::lock_guard<std::mutex> lock(mu_);
  if (auto fault = take_fault(Op::kRemove, path, path)) return *fault;
  auto it = tree_.find(path);
  if (it == tree_.end()) return Error{kNotFound};
  // Nothing is removed recursively: one node anywhere below the folder is enough to refuse.
  if (it->second.kind == FileKind::kFolder &&
      std::any_of(tree_.begin(), tree_.end(), [&](const auto& entry) { return is_under(entry.first, path); })) {
    return Error{"Directory not empty"};
  }
  tree_.erase(it);
  return Status::Ok();
}

}  // namespace zarvel
