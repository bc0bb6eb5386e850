#pragma once
// The record store of one directory, whatever engine keeps it: every record file of
// that directory with its keys, the transactions over them (operations 19-21) and
// the snapshot reads of programs that read many records. Each engine gives the same
// statuses, orders and positions; the record manager never names one.
//
// A call made outside a transaction is durable when it returns; other processes,
// on this workstation or another, may use the same store at the same time and wait
// for each other's writes (up to kBusyTimeoutMs, then status 85).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/key_spec.h"
#include "store/location.h"
#include "store/status.h"

namespace store {

// How long a call waits for another process's write before it gives status 85.
inline constexpr int kBusyTimeoutMs = 15000;

// One open record file of a store with its own position (see Handle): the engine's
// part of a handle.
class Cursor {
 public:
  virtual ~Cursor() = default;
  virtual const FileSpec& spec() const = 0;
  // Insert, Update, Delete and the Gets, with buffers as Handle::call takes them;
  // the key number has been checked.
  virtual int call(Op op, std::string& data, std::string& key, int key_number) = 0;
  // The number of records, counted in the file itself and not through any key.
  virtual int countRecords(long& count) = 0;
};

class Database {
 public:
  // Opens the store at `where`. With `create` a missing store is made; without it
  // a directory without a store gives status 12. A server that cannot be reached,
  // or that would not keep a write durable, gives 20.
  static std::unique_ptr<Database> open(const Location& where, bool create, int& result);
  // The embedded store of a host folder.
  static std::unique_ptr<Database> open(const std::filesystem::path& directory, bool create, int& result);
  virtual ~Database() = default;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Creates a record file with its keys; 0, or 5 when the name exists already.
  virtual int createFile(const FileSpec& spec) = 0;
  // Gives an existing record file the keys of `wanted` it lacks: its keys must be
  // the first keys of `wanted`, its record length the same (else 6). The new keys
  // are filled from every record, duplicates in the order the records were added,
  // in one transaction; 5 when a new unique key repeats, and nothing changes. No
  // handle may have the file open meanwhile.
  virtual int addKeys(const FileSpec& wanted) = 0;
  // The shape of a record file; nothing when the store has no such file. Both
  // throw std::runtime_error when the store's catalogue cannot be read.
  virtual std::optional<FileSpec> describe(const std::string& name) = 0;
  virtual std::vector<std::string> fileNames() = 0;

  // The engine's part of a handle on record file `name`: nullptr and the status
  // (12 for a missing file) when it cannot be opened.
  virtual std::unique_ptr<Cursor> openCursor(const std::string& name, int& result) = 0;

  // Operations 19-21. Only one transaction is open at a time (37 for a second
  // begin); while it is open the store is held for writing. End Transaction is a
  // write point of the fault seam; a commit that fails leaves the transaction open
  // for the caller to abort.
  virtual int beginTransaction() = 0;
  int endTransaction();
  virtual int abortTransaction() = 0;
  virtual bool inTransaction() const = 0;

  // Reads from one snapshot. While snapshot reads are on, every Get outside a
  // transaction reads inside one held read transaction, so a pass over many records
  // sees one state of the files and pays for no transaction per call. The snapshot
  // is taken at the first Get and held until releaseSnapshot() or a write of this
  // store (any write call, Begin Transaction) ends it; the next Get takes a fresh
  // one. Off by default: a read that leads to a write reads the latest state.
  virtual void setSnapshotReads(bool on) = 0;
  virtual bool snapshotReads() const = 0;
  // Ends the held snapshot now, so the next Get sees what others wrote meanwhile
  // and nothing of this process pins an old state of the store.
  virtual void releaseSnapshot() = 0;

  // The pages of the store this process keeps in memory, at most `mib` MiB: for a
  // program whose transactions change more pages than the usual cache holds, which
  // would otherwise write them out and read them back in the middle of the
  // transaction. A server store caches in the server and ignores it.
  virtual void setPageCacheSize(int mib) { (void)mib; }

 protected:
  Database() = default;
  // Commits the open transaction: 0, or the status why not (it stays open then).
  virtual int commitTransaction() = 0;
};

}  // namespace store
