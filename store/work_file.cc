/*
 * Stores fixed-length records, numbered from 1, either in a host file or through the server
 * engine; a non-null server_ selects the second. Changes to contents first pass checkWritePoint,
 * so a test can make a chosen one fail. WorkFileReplacement prepares new contents or a deletion
 * while the old contents stay in force, and putInPlace makes the switch; if that is never called,
 * its destructor abandons the preparation.
 */
#include "store/work_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "store/fault_injection.h"
#include "store/server_engine.h"

namespace store {

namespace {
// The reason comes from errno, so this must directly follow the call that failed, before another
// call can overwrite it.
[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path) {
  throw std::system_error(errno, std::generic_category(), what + " " + path.string());
}

// The seam's verdict on the next write of `path`: go ahead, or fail as a full disk.
void checkWritePoint(const std::string& what, const std::filesystem::path& path) {
  if (fault::beforeWrite() != 0) {
    errno = ENOSPC;
    fail(what, path);
  }
}

// pwrite may take fewer bytes than asked, so the loop goes on with the rest: if 100 of 300 bytes
// were taken, 200 remain, to go 100 further on. A call interrupted by a signal is simply repeated.
void writeAll(int fd, const char* data, size_t size, off_t offset, const std::filesystem::path& path) {
  while (size > 0) {
    ssize_t n = pwrite(fd, data, size, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("cannot write", path);
    }
    data += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
}
}  // namespace

// Lets a plain path stand for a place on the embedded engine, as when the pending file is created
// below.
WorkFilePlace::WorkFilePlace(const std::filesystem::path& local_path)
    : folder{kEmbeddedEngine, "", local_path.parent_path(), ""}, name(local_path.filename().string()) {}

WorkFile::WorkFile() : place_(std::filesystem::path()) {}

WorkFile::~WorkFile() {
  if (fd_ >= 0) ::close(fd_);
}

// The source is left with -1, or its destructor would close the descriptor that now belongs to
// this object.
WorkFile::WorkFile(WorkFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      record_length_(other.record_length_),
      place_(std::move(other.place_)),
      server_(std::move(other.server_)) {}

WorkFile& WorkFile::operator=(WorkFile&& other) noexcept {
  // Without this test a self-move would close the file's own descriptor.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    record_length_ = other.record_length_;
    place_ = std::move(other.place_);
    server_ = std::move(other.server_);
  }
  return *this;
}

// A missing host file is created, and an existing one keeps its records; emptying is left to
// create().
WorkFile WorkFile::open(const WorkFilePlace& place, int record_length) {
  if (record_length <= 0) throw std::invalid_argument("work file record length must be positive");
  WorkFile f;
  f.record_length_ = record_length;
  f.place_ = place;
  if (place.onServer()) {
    f.server_ = serverEngine().openWorkFile(place.folder, place.name);
    f.server_->make(record_length, false);
    return f;
  }
  const auto path = place.hostPath();
  f.fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (f.fd_ < 0) fail("cannot open", path);
  return f;
}

WorkFile WorkFile::create(const WorkFilePlace& place, int record_length) {
  // Asked before anything is opened, so a refusal here leaves the old contents as they were.
  checkWritePoint("cannot empty", place.hostPath());
  if (place.onServer()) {
    if (record_length <= 0) throw std::invalid_argument("work file record length must be positive");
    WorkFile f;
    f.record_length_ = record_length;
    f.place_ = place;
    f.server_ = serverEngine().openWorkFile(place.folder, place.name);
    f.server_->make(record_length, true);
    return f;
  }
  WorkFile f = open(place, record_length);
  if (ftruncate(f.fd_, 0) != 0) fail("cannot empty", place.hostPath());
  return f;
}

bool WorkFile::exists(const WorkFilePlace& place) {
  if (place.onServer()) return serverEngine().openWorkFile(place.folder, place.name)->exists();
  return std::filesystem::exists(place.hostPath());
}

long WorkFile::recordCount() const {
  if (server_) return server_->recordCount();
  struct stat st {};
  if (fstat(fd_, &st) != 0) fail("cannot examine", path());
  // The division drops an incomplete last record: 250 bytes at length 100 count as 2 records.
  return static_cast<long>(st.st_size / record_length_);
}

std::optional<std::string> WorkFile::read(long n) const {
  if (n < 1) return std::nullopt;
  if (server_) return server_->read(n);
  if (n > recordCount()) return std::nullopt;
  std::string record(static_cast<size_t>(record_length_), '\0');
  size_t done = 0;
  // Record 3 at length 100 starts at byte 200.
  const off_t base = static_cast<off_t>(n - 1) * record_length_;
  while (done < record.size()) {
    ssize_t got = pread(fd_, record.data() + done, record.size() - done, base + static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR) continue;
      fail("cannot read", path());
    }
    // The file became shorter after it was counted; give no record rather than one partly filled
    // with zero bytes.
    if (got == 0) return std::nullopt;
    done += static_cast<size_t>(got);
  }
  return record;
}

// A longer record is cut and a shorter one padded with blanks, so each takes exactly its slot and
// the offsets of the others hold.
void WorkFile::write(long n, std::string_view record) {
  if (n < 1) throw std::out_of_range("work file records are numbered from 1");
  checkWritePoint("cannot write", path());
  std::string whole(record.substr(0, static_cast<size_t>(record_length_)));
  whole.resize(static_cast<size_t>(record_length_), ' ');
  if (server_) return server_->write(n, whole, record_length_);
  const long count = recordCount();
  // Writing past the end fills the skipped records with blanks, since a hole would read back as
  // zero bytes. With 2 records of length 100, writing record 5 first puts 200 blanks at offset
  // 200, then the record at 400.
  if (n > count + 1) {
    std::string gap(static_cast<size_t>((n - 1 - count) * record_length_), ' ');
    writeAll(fd_, gap.data(), gap.size(), static_cast<off_t>(count) * record_length_, path());
  }
  writeAll(fd_, whole.data(), whole.size(), static_cast<off_t>(n - 1) * record_length_, path());
}

// Deleting a host file that does not exist is no error.
void WorkFile::remove(const WorkFilePlace& place) {
  const auto path = place.hostPath();
  checkWritePoint("cannot delete", path);
  if (place.onServer()) return serverEngine().openWorkFile(place.folder, place.name)->drop();
  std::error_code ec;
  std::filesystem::remove(path, ec);
  if (ec) throw std::system_error(ec, "cannot delete " + path.string());
}

void WorkFile::sync() {
  if (server_) return server_->flush();
  if (fd_ >= 0 && fdatasync(fd_) != 0) fail("cannot flush", path());
}

// The pending file lies in the same folder as the final one because rename cannot cross file
// systems.
std::filesystem::path WorkFile::pendingPath(const std::filesystem::path& path) {
  return path.string() + ".NEW";
}

// Three records make five write points: the emptying, one for each record, and the switch. If the
// last is refused, the replacement's destructor abandons the new contents.
void WorkFile::replaceWhole(const WorkFilePlace& place, int record_length, const std::vector<std::string>& records) {
  WorkFileReplacement replacement(place, record_length, records);
  // Putting it in place is the write that replaces the old file: a write point of its own.
  checkWritePoint("cannot put in place", place.hostPath());
  replacement.putInPlace();
}

WorkFileReplacement::WorkFileReplacement(const WorkFilePlace& place, int record_length,
                                         const std::vector<std::string>& records)
    : place_(place) {
  if (place.onServer()) {
    // The old rows go and the new ones come in one transaction of the server,
    // committed by putInPlace; every row is a write point as a record of a file is.
    checkWritePoint("cannot empty", place.hostPath());
    server_ = serverEngine().openWorkFile(place.folder, place.name);
    server_->begin(record_length);
    for (size_t i = 0; i < records.size(); ++i) {
      checkWritePoint("cannot write", place.hostPath());
      // These rows bypass WorkFile::write, so the same cutting and padding is done here.
      std::string whole = records[i].substr(0, static_cast<size_t>(record_length));
      whole.resize(static_cast<size_t>(record_length), ' ');
      server_->add(static_cast<long>(i + 1), whole);
    }
    return;
  }
  const auto pending = WorkFile::pendingPath(place.hostPath());
  // A destructor does not run for an object whose constructor threw, so the pending file must be
  // removed here. The WorkFile has already closed it by then.
  try {
    WorkFile f = WorkFile::create(pending, record_length);
    for (size_t i = 0; i < records.size(); ++i) f.write(static_cast<long>(i + 1), records[i]);
    f.close();  // synced: the new contents are on the disk before they get the name
  } catch (...) {
    std::error_code ec;
    std::filesystem::remove(pending, ec);
    throw;
  }
}

WorkFileReplacement::WorkFileReplacement(const WorkFilePlace& place) : place_(place) {}

// For a host file nothing is touched until putInPlace; on the server the removal begins here and
// waits for the commit.
WorkFileReplacement WorkFileReplacement::removal(const WorkFilePlace& place) {
  WorkFileReplacement r(place);
  r.remove_ = true;
  if (place.onServer()) {
    r.server_ = serverEngine().openWorkFile(place.folder, place.name);
    r.server_->beginRemoval();
  }
  return r;
}

WorkFileReplacement::~WorkFileReplacement() {
  if (!done_) abandon();
}

// The source counts as done, so its destructor does not abandon what this object now holds.
WorkFileReplacement::WorkFileReplacement(WorkFileReplacement&& other) noexcept
    : place_(std::move(other.place_)),
      server_(std::move(other.server_)),
      remove_(other.remove_),
      done_(std::exchange(other.done_, true)) {}

void WorkFileReplacement::putInPlace() {
  // Set before any step that can throw, so the destructor does not call abandon after a failed
  // attempt.
  done_ = true;
  if (server_) return server_->commit();
  const auto path = place_.hostPath();
  if (remove_) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (ec) throw std::system_error(ec, "cannot delete " + path.string());
  } else {
    const auto pending = WorkFile::pendingPath(path);
    // rename swaps the name in one step: whoever opens the path finds the old contents or the new,
    // never a mixture.
    if (::rename(pending.c_str(), path.c_str()) != 0) fail("cannot put in place", path);
  }
  // The rename itself lives in the folder: sync it too, or a crash could bring the
  // old name back after the caller was told the new file is in place.
  const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  // An error from here on is reported although the name has already changed.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) fail("cannot open folder of", path);
  const int synced = fsync(dir);
  ::close(dir);
  if (synced != 0) fail("cannot flush folder of", path);
}

void WorkFileReplacement::abandon() {
  done_ = true;
  if (server_) return server_->rollback();
  std::error_code ec;  // nothing to be done about a file beside that will not go
  // A removal made no pending file, so it has nothing to clean up.
  if (!remove_) std::filesystem::remove(WorkFile::pendingPath(place_.hostPath()), ec);
}

// Closing twice does nothing the second time. The destructor closes the descriptor without
// syncing, so a caller who needs the data on disk must call this or sync().
void WorkFile::close() {
  if (server_) {
    server_->flush();
    server_.reset();
  }
  if (fd_ < 0) return;
  // If this throws, fd_ is still held and the destructor closes it.
  sync();
  ::close(std::exchange(fd_, -1));
}

}  // namespace store
