#pragma once
// A random-access file of fixed-length records, numbered from 1: the check batch
// files and the .TMP work files. Records are read and written whole; a record past
// the end reads as absent. A work file lives where the store of its folder lives:
// a plain file in the folder on the embedded engine, rows of the folder's schema on
// a database server (store/server_work_file.h), so every workstation that shares
// the server shares the batch. Writes reach the disk at sync() and close() (on the
// server each write is committed as it is made), so a batch that was written
// survives a crash of the program that wrote it. Every record write, emptying and
// removal is a write point of the fault-injection seam; a write failed there throws
// as a full disk would (ENOSPC).

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/location.h"

namespace store {

class ServerWorkFileSession;

// Where a work file lives: the store location of its folder and its name there.
struct WorkFilePlace {
  // A plain file on this machine's disk.
  WorkFilePlace(const std::filesystem::path& local_path);  // NOLINT: a path names a local file
  WorkFilePlace(Location in, std::string file) : folder(std::move(in)), name(std::move(file)) {}

  Location folder;
  std::string name;

  bool onServer() const { return folder.engine == kServerEngine; }
  std::filesystem::path hostPath() const { return folder.directory / name; }
  // Another work file of the same folder.
  WorkFilePlace sibling(std::string other) const { return {folder, std::move(other)}; }
};

class WorkFile {
 public:
  WorkFile();
  ~WorkFile();
  WorkFile(WorkFile&& other) noexcept;
  WorkFile& operator=(WorkFile&& other) noexcept;
  WorkFile(const WorkFile&) = delete;
  WorkFile& operator=(const WorkFile&) = delete;

  // Opens the file, creating it when missing. Throws std::system_error on failure.
  static WorkFile open(const WorkFilePlace& place, int record_length);
  // Creates the file anew, empty.
  static WorkFile create(const WorkFilePlace& place, int record_length);
  // Deletes the file; a file that is not there is already gone.
  static void remove(const WorkFilePlace& place);
  // Whether the file is there (empty or not).
  static bool exists(const WorkFilePlace& place);

  bool isOpen() const { return fd_ >= 0 || server_ != nullptr; }
  int recordLength() const { return record_length_; }
  const WorkFilePlace& place() const { return place_; }
  std::filesystem::path path() const { return place_.hostPath(); }
  // The number of whole records in the file.
  long recordCount() const;
  // Record n (1-based), or nothing when it lies past the end of the file.
  std::optional<std::string> read(long n) const;
  // Writes record n (1-based), padding a short record with blanks; records between
  // the old end and n are filled with blanks.
  void write(long n, std::string_view record);
  void sync();
  void close();

  // Puts `records` (1, 2, ...) in place of the file at `place`, whole: they are
  // written beside it and made durable, and only then put in its place in one step
  // (a rename made durable, or the server's commit), the last write point. A crash
  // at any moment therefore leaves either the old file or the complete new one,
  // never a part. No handle may have the old file open for writing while this runs.
  static void replaceWhole(const WorkFilePlace& place, int record_length, const std::vector<std::string>& records);
  // The file beside a local `path` that replaceWhole writes before the rename.
  static std::filesystem::path pendingPath(const std::filesystem::path& path);

 private:
  int fd_ = -1;
  int record_length_ = 0;
  WorkFilePlace place_;
  std::unique_ptr<ServerWorkFileSession> server_;
};

// The new contents of a work file, written whole and durably beside the old ones
// (each record a write point) and put in their place by putInPlace(), which is no
// write point of its own: a caller that replaces several files with other stores
// (apdata copy) decides where its last write point lies. Until then the old file is
// untouched, and abandon() (or the end of an unfinished replacement) leaves it so,
// with nothing beside it.
class WorkFileReplacement {
 public:
  WorkFileReplacement(const WorkFilePlace& place, int record_length, const std::vector<std::string>& records);
  // The file's removal, made by putInPlace as a replacement would be.
  static WorkFileReplacement removal(const WorkFilePlace& place);
  ~WorkFileReplacement();
  WorkFileReplacement(WorkFileReplacement&&) noexcept;
  WorkFileReplacement& operator=(WorkFileReplacement&&) = delete;
  WorkFileReplacement(const WorkFileReplacement&) = delete;
  WorkFileReplacement& operator=(const WorkFileReplacement&) = delete;

  void putInPlace();
  void abandon();

 private:
  explicit WorkFileReplacement(const WorkFilePlace& place);
  WorkFilePlace place_;
  std::unique_ptr<ServerWorkFileSession> server_;  // a server transaction holding the new rows
  bool remove_ = false, done_ = false;
};

}  // namespace store
