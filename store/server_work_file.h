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
#include "store/server_engine.h"

namespace store {

namespace pg {
class Connection;
}

class ServerWorkFile final : public ServerWorkFileSession {
 public:
  // A session on the work file `name` of the directory at `folder`.
  ServerWorkFile(const Location& folder, std::string name);
  ~ServerWorkFile() override;
  ServerWorkFile(const ServerWorkFile&) = delete;
  ServerWorkFile& operator=(const ServerWorkFile&) = delete;

  bool exists() override;
  void make(int record_length, bool empty) override;
  void drop() override;
  long recordCount() override;
  std::optional<std::string> read(long n) override;
  void write(long n, const std::string& record, int record_length) override;
  void flush() override;

  void begin(int record_length) override;
  void add(long n, const std::string& record) override;
  void beginRemoval() override;
  void commit() override;
  void rollback() override;

 private:
  void exec(const std::string& sql, const char* what);
  std::unique_ptr<pg::Connection> connection_;
  std::string name_, files_, records_;  // the tables quoted, schema-qualified
  bool in_transaction_ = false;
};

}  // namespace store
