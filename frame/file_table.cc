/*
 * Looks up an entry by file number; the const form shares the range check of the other.
 */
#include "frame/file_table.h"

#include <stdexcept>

namespace frame {

FileEntry& FileTable::file(int n) {
  if (n < 1 || n > kFileNumbers) throw std::out_of_range("file numbers run from 1 to 14");
  return entries_[static_cast<size_t>(n)];
}

const FileEntry& FileTable::file(int n) const { return const_cast<FileTable*>(this)->file(n); }

}  // namespace frame
