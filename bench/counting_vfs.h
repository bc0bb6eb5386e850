#pragma once
// A VFS for the benchmarks that forwards everything to the default one and counts,
// for each kind of file, the syncs it was asked for, the bytes written to it and
// the reads of it.
// Registered as the default before any database is opened, it sees every
// connection of the process: the store's and the direct statements'. A durable
// write's cost is then counted exactly (a sync is one fdatasync of that file)
// instead of guessed from its time.
//
// The -shm file is no entry: SQLite maps it into memory and writes it without
// any call, and it never syncs it.

#include <array>
#include <cstddef>
#include <cstdint>

namespace bench {

enum class FileKind { database, wal, other };
inline constexpr int kFileKinds = 3;

struct FileCounts {
  int64_t syncs = 0;
  int64_t writes = 0;
  int64_t bytes = 0;  // written
  int64_t reads = 0;  // calls that went to the file, past SQLite's page cache
};

struct VfsCounts {
  std::array<FileCounts, kFileKinds> files{};

  const FileCounts& operator[](FileKind k) const { return files[static_cast<std::size_t>(k)]; }
  int64_t syncs() const { return files[0].syncs + files[1].syncs + files[2].syncs; }
  VfsCounts operator-(const VfsCounts& earlier) const;
};

// Makes the counting VFS SQLite's default. Call once, before any open.
void installCountingVfs();

// The counts since the process began (or since installCountingVfs).
VfsCounts vfsCounts();

}  // namespace bench
