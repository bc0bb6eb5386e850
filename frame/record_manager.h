#pragma once
// The record manager as the programs reach it: the store's keyed record files behind
// DOS drives and directories. It keeps a current drive and a current directory per
// drive, so Open's "D:VENDOR" names VENDOR in drive D's current directory, and Set
// Directory and Get Directory work over the drives of the settings. One database is
// opened per host folder and shared by every file opened there.

#include <filesystem>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "settings/installation.h"
#include "store/handle.h"
#include "frame/status.h"
#include "store/status.h"
#include "store/transaction.h"

namespace frame {

using status::kDirectoryError;

class RecordManager {
 public:
  explicit RecordManager(const settings::Installation& installation);

  // Opens the file named by `key_buffer` ("D:NAME" + a zero byte, relative to that
  // drive's current directory) on `handle`.
  [[nodiscard]] Status open(store::Handle& handle, const std::string& key_buffer);
  // Set Directory: `key_buffer` is a DOS path, optionally with a drive, ending at a
  // zero byte. The drive becomes the current drive.
  [[nodiscard]] Status setDirectory(const std::string& key_buffer);
  // Get Directory of drive `drive_number` (1 = A, 0 = the current drive): the
  // directory without drive letter, zero-terminated inside the blank buffer.
  [[nodiscard]] Status getDirectory(std::string& key_buffer, int drive_number);
  // Begins a transaction over the store of the directory that holds `handle`'s
  // file: the changes to every record file there up to its commit become durable
  // together. Not begun (status 3) when the handle has no open file.
  store::Transaction beginTransaction(store::Handle& handle);
  // Undoes every transaction open in any directory's store, those begun through
  // Begin Transaction (operation 19) too. For a screen that ends the program: it
  // would undo them at the end anyway, and while it waits for the operator no other
  // workstation is to wait for the store.
  void rollBackOpenTransactions();
  // A transaction is open in some directory's store: that store is held for
  // writing, and every other workstation's write to it waits.
  bool holdsWriteTransaction() const;
  // Every other operation on an open handle.
  [[nodiscard]] Status call(store::Op op, store::Handle& handle, std::string& data, std::string& key_buffer, int key_number);

  // Reads from one snapshot in every directory's store, now and for stores opened
  // later (see docs/record-files.md): for programs that read many records.
  void setSnapshotReads(bool on);
  bool snapshotReads() const { return snapshot_reads_; }
  // Every directory's store keeps up to `mib` MiB of its pages in memory, now and
  // for stores opened later; 0 leaves the store's own size.
  void setPageCacheSize(int mib);
  // Gives up every held snapshot: called whenever the program waits for the operator.
  void releaseSnapshots();
  // Counts the releases (and every switch of snapshot reads): what a program read
  // ahead while the count stood still is of the state of the files its reads see
  // since, as long as it reads from snapshots and writes nothing (a write ends the
  // snapshot too).
  uint64_t snapshotsReleased() const { return snapshots_released_; }

  char currentDrive() const { return current_drive_; }
  // The host folder of a DOS path ("D:\AP\ACME", "D:NAME", "\AP"), relative paths
  // taken from the drive's current directory; nothing when it cannot be named.
  std::optional<std::filesystem::path> hostPath(const std::string& dos_path) const;
  // The same, as a drive letter and an absolute DOS path.
  std::optional<std::pair<char, std::string>> absoluteDosPath(const std::string& dos_path) const;

 private:
  const settings::Installation& installation_;
  char current_drive_;
  std::map<char, std::string> current_directory_;
  std::map<std::filesystem::path, std::unique_ptr<store::Database>> databases_;
  bool snapshot_reads_ = false;
  uint64_t snapshots_released_ = 0;
  int page_cache_mib_ = 0;
};

// Reads from one snapshot for as long as it lives, then as before: for a walk that
// writes nothing inside a program that otherwise reads the store as it stands.
class SnapshotReadsScope {
 public:
  explicit SnapshotReadsScope(RecordManager& manager) : manager_(manager), before_(manager.snapshotReads()) {
    manager_.setSnapshotReads(true);
  }
  ~SnapshotReadsScope() { manager_.setSnapshotReads(before_); }
  SnapshotReadsScope(const SnapshotReadsScope&) = delete;
  SnapshotReadsScope& operator=(const SnapshotReadsScope&) = delete;

 private:
  RecordManager& manager_;
  bool before_;
};

// The text of a buffer up to its first zero byte.
std::string beforeZero(const std::string& buffer);

}  // namespace frame
