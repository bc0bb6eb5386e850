#pragma once
// The file table of a program: file numbers 1..14, each with its name, record
// length, record buffer and the record manager's handle (or a plain work file), and
// the drive of the most recently opened data file, where a report written to a disk
// file goes.

#include <array>
#include <optional>
#include <string>

#include "store/handle.h"
#include "store/work_file.h"

namespace frame {

inline constexpr int kFileNumbers = 14;

struct FileEntry {
  std::string FileName;      // base name without directory, set before an open
  int RecordLength = 0;      // 0 means 255
  std::string RecordBuffer;  // exactly RecordLength bytes once the file is open
  store::Handle FileHandle;  // open = the record manager's handle is in use
  std::optional<store::WorkFile> WorkFile;  // a plain work file on this number

  bool isOpen() const { return FileHandle.isOpen(); }
};

class FileTable {
 public:
  // Throws std::out_of_range outside 1..14.
  FileEntry& file(int n);
  const FileEntry& file(int n) const;
  auto begin() { return entries_.begin() + 1; }
  auto end() { return entries_.end(); }

  // "D:", set by every data-file open; empty before the first.
  const std::string& lastDataDrive() const { return last_data_drive_; }
  void noteDataDrive(std::string drive) { last_data_drive_ = std::move(drive); }

 private:
  // Index 0 is unused so the numbers read as they are written.
  std::array<FileEntry, kFileNumbers + 1> entries_;
  std::string last_data_drive_;
};

}  // namespace frame
