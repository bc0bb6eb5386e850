/*
 * Turns DOS names into host paths and opens record files through one store kept per host folder.
 * Path text goes through absoluteDosPath, which fills in the current drive and directory, and then
 * through the installation's hostPath, which may refuse it; after construction only setDirectory
 * changes that current state. The transaction, snapshot and cache methods walk the same databases_
 * map that open fills.
 */
#include "frame/record_manager.h"

#include <cctype>
#include <tuple>

#include "store/installation_store.h"

namespace frame {

std::string beforeZero(const std::string& buffer) { return buffer.substr(0, buffer.find('\0')); }

RecordManager::RecordManager(const settings::Installation& installation)
    : installation_(installation), current_drive_(installation.settings().system_drive) {
  // Only the system drive starts in the configured directory; a drive without an entry here counts
  // as being at its root.
  current_directory_[current_drive_] = installation.settings().start_directory;
}

std::optional<std::pair<char, std::string>> RecordManager::absoluteDosPath(const std::string& dos_path) const {
  std::string path = dos_path;
  char drive = current_drive_;
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    drive = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    path = path.substr(2);
  }
  // A relative path is put behind the drive's directory: with D at \AP\ACME, "D:VENDOR" becomes
  // \AP\ACME\VENDOR, and "D:" alone becomes \AP\ACME once its trailing backslash is dropped.
  if (path.empty() || path[0] != '\\') {
    auto it = current_directory_.find(drive);
    std::string base = it == current_directory_.end() ? "\\" : it->second;
    if (base.empty() || base.back() != '\\') base += '\\';
    path = base + path;
  }
  while (path.size() > 1 && path.back() == '\\') path.pop_back();
  // Only plain names reach the host: ".", ".." and the like are refused by hostPath.
  if (!installation_.hostPath(drive, path)) return std::nullopt;
  return std::make_pair(drive, path);
}

std::optional<std::filesystem::path> RecordManager::hostPath(const std::string& dos_path) const {
  auto abs = absoluteDosPath(dos_path);
  if (!abs) return std::nullopt;
  return installation_.hostPath(abs->first, abs->second);
}

Status RecordManager::setDirectory(const std::string& key_buffer) {
  std::string path = beforeZero(key_buffer);
  while (!path.empty() && path.back() == ' ') path.pop_back();
  auto abs = absoluteDosPath(path);
  if (!abs) return kDirectoryError;
  std::error_code ec;
  // absoluteDosPath has already got a value from hostPath for this drive and path. Both checks
  // come before the assignments, so a refused directory leaves the current drive and directory
  // unchanged.
  if (!std::filesystem::is_directory(*installation_.hostPath(abs->first, abs->second), ec)) return kDirectoryError;
  current_drive_ = abs->first;
  current_directory_[abs->first] = abs->second;
  return status::kOk;
}

Status RecordManager::getDirectory(std::string& key_buffer, int drive_number) {
  char drive = current_drive_;
  if (drive_number >= 1 && drive_number <= 26) drive = static_cast<char>('A' + drive_number - 1);
  else if (drive_number != 0) return kDirectoryError;
  if (!installation_.settings().drives.count(drive)) return kDirectoryError;
  auto it = current_directory_.find(drive);
  const std::string dir = it == current_directory_.end() ? "\\" : it->second;
  // The buffer keeps its size unless the directory and its zero byte need more: \AP in a 65-byte
  // buffer gives 4 bytes and 61 blanks.
  const size_t length = std::max(key_buffer.size(), dir.size() + 1);
  key_buffer = dir + '\0';
  key_buffer.resize(length, ' ');
  return status::kOk;
}

Status RecordManager::open(store::Handle& handle, const std::string& key_buffer) {
  const std::string name_path = beforeZero(key_buffer);
  auto abs = absoluteDosPath(name_path);
  if (!abs) return Status(store::status::kFileNotFound);
  // The absolute path starts with a backslash, so one is found. \AP\ACME\VENDOR cuts at 8 into
  // \AP\ACME and VENDOR; \VENDOR cuts at 0, where the folder must be written as the root.
  const size_t cut = abs->second.rfind('\\');
  const std::string directory = cut == 0 ? "\\" : abs->second.substr(0, cut);
  const std::string name = abs->second.substr(cut + 1);
  auto dir = installation_.hostPath(abs->first, directory);
  if (!dir) return Status(store::status::kFileNotFound);
  // The lookup inserts a null entry for a new folder. If openStore fails the entry stays null, and
  // the next open there tries again.
  auto& db = databases_[*dir];
  if (!db) {
    int st = 0;
    db = store::openStore(installation_, *dir, false, st);
    if (!db) return Status(st);
    db->setSnapshotReads(snapshot_reads_);
    if (page_cache_mib_ > 0) db->setPageCacheSize(page_cache_mib_);
  }
  return Status(handle.open(*db, name));
}

store::Transaction RecordManager::beginTransaction(store::Handle& handle) {
  if (!handle.isOpen()) return store::Transaction::notBegun(store::status::kFileNotOpen);
  return store::Transaction(*handle.database());
}

void RecordManager::rollBackOpenTransactions() {
  for (auto& [dir, db] : databases_)
    if (db && db->inTransaction()) std::ignore = db->abortTransaction();  // null: a directory that failed to open
}

bool RecordManager::holdsWriteTransaction() const {
  for (const auto& [dir, db] : databases_)
    if (db && db->inTransaction()) return true;
  return false;
}

void RecordManager::setSnapshotReads(bool on) {
  snapshot_reads_ = on;
  ++snapshots_released_;
  for (auto& [dir, db] : databases_)
    if (db) db->setSnapshotReads(on);  // a folder whose store failed to open keeps an empty entry
}

void RecordManager::setPageCacheSize(int mib) {
  page_cache_mib_ = mib;
  // A size of 0 or less is only remembered for later opens; stores already open keep the size they
  // have.
  if (mib <= 0) return;
  for (auto& [dir, db] : databases_)
    if (db) db->setPageCacheSize(mib);
}

void RecordManager::releaseSnapshots() {
  ++snapshots_released_;
  for (auto& [dir, db] : databases_)
    if (db) db->releaseSnapshot();
}

Status RecordManager::call(store::Op op, store::Handle& handle, std::string& data, std::string& key_buffer,
                        int key_number) {
  return Status(handle.call(op, data, key_buffer, key_number));
}

}  // namespace frame
