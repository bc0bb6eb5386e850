/*
 * Puts a thin layer between SQLite and its default VFS that tallies syncs, writes, bytes and reads
 * by kind of file. installCountingVfs registers a copy of the default VFS with its own open
 * function, so it has to run before a connection opens. vfsOpen then ties each file to a shared
 * counter in g_counts and gives SQLite a method table that forwards to the real file, counting on
 * the way. Subtracting two results of vfsCounts gives the cost of the work between them.
 */
#include "bench/counting_vfs.h"

#include <sqlite3.h>

#include <stdexcept>

namespace bench {

namespace {

// The benchmarks run on one thread, so the counts need no lock.
VfsCounts g_counts;
sqlite3_vfs* g_real = nullptr;  // the default VFS this one forwards to
// SQLite keeps a pointer to this struct once it is registered, so it has static storage.
sqlite3_vfs g_counting;

// Our file: the kind, then the real VFS's own file right behind it.
struct CountingFile {
  // First member, so the sqlite3_file pointer SQLite holds can be cast to CountingFile and back.
  sqlite3_file base;
  FileCounts* counts;
  sqlite3_file* real;
};

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<CountingFile*>(f)->real; }
const sqlite3_io_methods& io(sqlite3_file* f) { return *real(f)->pMethods; }

int fileClose(sqlite3_file* f) {
  const int rc = io(f).xClose(real(f));
  // A null method table marks the outer file closed to SQLite; the real xClose is given only the
  // inner one.
  f->pMethods = nullptr;
  return rc;
}
int fileRead(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset) {
  ++reinterpret_cast<CountingFile*>(f)->counts->reads;
  return io(f).xRead(real(f), buf, amount, offset);
}
int fileWrite(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset) {
  FileCounts& c = *reinterpret_cast<CountingFile*>(f)->counts;
  // Counted before the call is made, so a write that fails still adds its full amount.
  ++c.writes;
  c.bytes += amount;
  return io(f).xWrite(real(f), buf, amount, offset);
}
int fileTruncate(sqlite3_file* f, sqlite3_int64 size) { return io(f).xTruncate(real(f), size); }
int fileSync(sqlite3_file* f, int flags) {
  ++reinterpret_cast<CountingFile*>(f)->counts->syncs;
  return io(f).xSync(real(f), flags);
}
int fileSize(sqlite3_file* f, sqlite3_int64* size) { return io(f).xFileSize(real(f), size); }
int fileLock(sqlite3_file* f, int level) { return io(f).xLock(real(f), level); }
int fileUnlock(sqlite3_file* f, int level) { return io(f).xUnlock(real(f), level); }
int fileCheckReservedLock(sqlite3_file* f, int* out) { return io(f).xCheckReservedLock(real(f), out); }
int fileControl(sqlite3_file* f, int op, void* arg) { return io(f).xFileControl(real(f), op, arg); }
int fileSectorSize(sqlite3_file* f) { return io(f).xSectorSize(real(f)); }
int fileDeviceCharacteristics(sqlite3_file* f) { return io(f).xDeviceCharacteristics(real(f)); }
int fileShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return io(f).xShmMap(real(f), region, size, extend, out);
}
int fileShmLock(sqlite3_file* f, int offset, int n, int flags) { return io(f).xShmLock(real(f), offset, n, flags); }
void fileShmBarrier(sqlite3_file* f) { io(f).xShmBarrier(real(f)); }
int fileShmUnmap(sqlite3_file* f, int remove) { return io(f).xShmUnmap(real(f), remove); }
// Pages reached through the mapping do not pass through xRead and add nothing to reads.
int fileFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
  return io(f).xFetch(real(f), offset, amount, out);
}
int fileUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) { return io(f).xUnfetch(real(f), offset, page); }

// Version 3, as the unix VFS's files are: the shared memory of WAL and mapped reads.
const sqlite3_io_methods kMethods = {
    3,           fileClose,  fileRead,       fileWrite,      fileTruncate,     fileSync,
    fileSize,    fileLock,   fileUnlock,     fileCheckReservedLock,            fileControl,
    fileSectorSize,          fileDeviceCharacteristics,      fileShmMap,       fileShmLock,
    fileShmBarrier,          fileShmUnmap,   fileFetch,      fileUnfetch,
};

// Files of one kind share one counter, so two connections to a database add to the same totals. A
// rollback journal or a temporary file lands in other.
FileCounts& countsFor(int flags) {
  const FileKind kind = flags & SQLITE_OPEN_MAIN_DB ? FileKind::database
                        : flags & SQLITE_OPEN_WAL   ? FileKind::wal
                                                    : FileKind::other;
  return g_counts.files[static_cast<size_t>(kind)];
}

int vfsOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
  auto* file = reinterpret_cast<CountingFile*>(f);
  // szOsFile reserves room for both: on a 64-bit build the header is three pointers, so the real
  // file begins 24 bytes in.
  file->real = reinterpret_cast<sqlite3_file*>(file + 1);
  file->counts = &countsFor(flags);
  const int rc = g_real->xOpen(g_real, name, file->real, flags, out_flags);
  // SQLite calls xClose only on a file whose methods are set.
  f->pMethods = file->real->pMethods ? &kMethods : nullptr;
  return rc;
}

}  // namespace

// A field added to FileCounts needs its own line here, or its difference stays zero.
VfsCounts VfsCounts::operator-(const VfsCounts& earlier) const {
  VfsCounts d;
  for (size_t i = 0; i < files.size(); ++i) {
    d.files[i].syncs = files[i].syncs - earlier.files[i].syncs;
    d.files[i].writes = files[i].writes - earlier.files[i].writes;
    d.files[i].bytes = files[i].bytes - earlier.files[i].bytes;
    d.files[i].reads = files[i].reads - earlier.files[i].reads;
  }
  return d;
}

void installCountingVfs() {
  // A second pass would find this VFS as the default and set g_real to it, and vfsOpen would then
  // call itself without end.
  if (g_real) return;
  g_real = sqlite3_vfs_find(nullptr);
  if (!g_real || g_real->iVersion < 3) throw std::runtime_error("no default SQLite VFS of version 3 to count");
  // Every other call goes to the real VFS's own functions: they read nothing of
  // the VFS given them but its pAppData, which the copy keeps.
  g_counting = *g_real;
  g_counting.zName = "counting";
  g_counting.szOsFile = static_cast<int>(sizeof(CountingFile)) + g_real->szOsFile;
  g_counting.xOpen = vfsOpen;
  g_counting.pNext = nullptr;
  if (sqlite3_vfs_register(&g_counting, 1) != SQLITE_OK) throw std::runtime_error("cannot register the counting VFS");
}

VfsCounts vfsCounts() { return g_counts; }

}  // namespace bench
