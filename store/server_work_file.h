#pragma once
// A work file kept in the database server, in the schema of the DOS directory it
// belongs to (the schema that keeps that directory's record files): a row of
// `_work_files` (name, record length) says the file is there, and its records are
// rows of `_work_records` (name, record number, record). Each session of its own:
// a work file's writes never wait for, nor join, a record transaction of the
// program, as a plain file's do not. Like a plain file's, its writes are seen by
// every workstation at once and survive the program, but reach the server's disk
// only at flush() (the session commits them without waiting for the disk); a whole
// replacement is durable when it is in place. Failures throw std::system_error (EIO: the
// server could not do it), as a failing disk does for a plain file.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/location.h"

namespace store {

namespace pg {
class Connection;
}

class ServerWorkFile {
 public:
  // A session on the work file `name` of the directory at `folder`.
  ServerWorkFile(const Location& folder, std::string name);
  ~ServerWorkFile();
  ServerWorkFile(const ServerWorkFile&) = delete;
  ServerWorkFile& operator=(const ServerWorkFile&) = delete;

  bool exists();
  // Makes the file when missing (with `empty`, without records either way).
  void make(int record_length, bool empty);
  void drop();
  long recordCount();
  std::optional<std::string> read(long n);
  // Record n, whole; blank records fill the gap from the old end.
  void write(long n, const std::string& record, int record_length);
  // Makes every write of this session so far durable.
  void flush();

  // Replacing it whole: begin() opens the session's transaction and empties the
  // file in it, add() writes records into it, commit() puts them in place at once.
  void begin(int record_length);
  void add(long n, const std::string& record);
  // Opens the session's transaction and removes the file in it.
  void beginRemoval();
  void commit();
  void rollback();

 private:
  void exec(const std::string& sql, const char* what);
  std::unique_ptr<pg::Connection> connection_;
  std::string name_, files_, records_;  // the tables quoted, schema-qualified
  bool in_transaction_ = false;
};

}  // namespace store
