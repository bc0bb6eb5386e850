#pragma once
// A plain random-access file of fixed-length records, numbered from 1: the check
// batch files and the .TMP work files. Records are read and written whole; a record
// past the end reads as absent. Writes reach the disk at sync() and close(), so a
// batch that was written survives a crash of the program that wrote it. Every
// record write, emptying and removal is a write point of the fault-injection seam;
// a write failed there throws as a full disk would (ENOSPC).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace store {

class WorkFile {
 public:
  WorkFile() = default;
  ~WorkFile();
  WorkFile(WorkFile&& other) noexcept;
  WorkFile& operator=(WorkFile&& other) noexcept;
  WorkFile(const WorkFile&) = delete;
  WorkFile& operator=(const WorkFile&) = delete;

  // Opens the file, creating it when missing. Throws std::system_error on failure.
  static WorkFile open(const std::filesystem::path& path, int record_length);
  // Creates the file anew, empty.
  static WorkFile create(const std::filesystem::path& path, int record_length);
  // Deletes the file; a file that is not there is already gone.
  static void remove(const std::filesystem::path& path);

  bool isOpen() const { return fd_ >= 0; }
  int recordLength() const { return record_length_; }
  const std::filesystem::path& path() const { return path_; }
  // The number of whole records in the file.
  long recordCount() const;
  // Record n (1-based), or nothing when it lies past the end of the file.
  std::optional<std::string> read(long n) const;
  // Writes record n (1-based), padding a short record with blanks; records between
  // the old end and n are filled with blanks.
  void write(long n, std::string_view record);
  void sync();
  void close();

  // Puts `records` (1, 2, ...) in place of the file at `path`, whole: they are
  // written to a file beside it and made durable, and only then is that file
  // renamed over the old one and the rename made durable. A crash at any moment
  // therefore leaves either the old file or the complete new one, never a part.
  // No handle may have the old file open for writing while this runs.
  static void replaceWhole(const std::filesystem::path& path, int record_length,
                           const std::vector<std::string>& records);
  // The file beside `path` that replaceWhole writes before the rename.
  static std::filesystem::path pendingPath(const std::filesystem::path& path);

 private:
  int fd_ = -1;
  int record_length_ = 0;
  std::filesystem::path path_;
};

}  // namespace store
