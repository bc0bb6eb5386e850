#include "frame/report/sinks.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

extern char** environ;

namespace frame {

namespace {

[[noreturn]] void fail(int err, const std::string& what) { throw std::system_error(err, std::generic_category(), what); }

// Writes `bytes` whole; on a throw they hold what is still unwritten.
void writeAll(int fd, std::string_view& bytes, const std::string& what) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno, what);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// A report's file or device. A disk file collects its lines and writes them a block
// at a time, since a system call a line costs a long report more than the report
// itself; a printer or serial line gets each line as it ends. A block that fails
// stays collected, unwritten part first, so the retry of the line that wanted room
// writes it once and the line after it.
class FileSink : public OutputSink {
 public:
  FileSink(int fd, std::string name, bool collect) : fd_(fd), name_(std::move(name)), collect_(collect) {}
  ~FileSink() override {
    if (fd_ >= 0) ::close(fd_);
  }
  void write(std::string_view bytes) override {
    if (!collect_) return writeAll(fd_, bytes, "cannot write to " + name_);
    if (pending_.size() + bytes.size() > kBlock) {
      const off_t start = written_;
      writePending();
      // The disk takes each block while the report goes on, so the sync at its end
      // waits for little more than the last one (a long register is many MB).
      // Only started here: the sync at the end still makes it durable.
      sync_file_range(fd_, start, written_ - start, SYNC_FILE_RANGE_WRITE);
    }
    pending_ += bytes;
  }
  void close() override {
    if (fd_ < 0) return;
    writePending();
    const int fd = fd_;
    fd_ = -1;
    if (fsync(fd) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTTY) {
      const int err = errno;
      ::close(fd);
      fail(err, "cannot finish " + name_);
    }
    if (::close(fd) != 0) fail(errno, "cannot close " + name_);
  }

 private:
  static constexpr size_t kBlock = 64 * 1024;

  void writePending() {
    std::string_view rest = pending_;
    struct Keep {
      std::string& pending;
      std::string_view& rest;
      off_t& written;
      ~Keep() {  // what was written leaves, even on a throw
        written += static_cast<off_t>(pending.size() - rest.size());
        pending.erase(0, pending.size() - rest.size());
      }
    } keep{pending_, rest, written_};
    writeAll(fd_, rest, "cannot write to " + name_);
  }

  int fd_;
  std::string name_;
  bool collect_;
  std::string pending_;
  off_t written_ = 0;  // bytes of the file written so far
};

class ScreenSink : public OutputSink {
 public:
  explicit ScreenSink(console::Screen& s) : screen_(s) {}
  void write(std::string_view bytes) override {
    for (char c : bytes) {
      if (c == '\n') screen_.newLine();
      else if (c == '\r' || c == '\f') continue;
      else screen_.print(std::string_view(&c, 1));
    }
  }
  void close() override {}

 private:
  console::Screen& screen_;
};

class SpoolSink : public OutputSink {
 public:
  SpoolSink(std::string command, std::filesystem::path folder) : command_(std::move(command)), folder_(std::move(folder)) {
    char name[] = "/tmp/ap-spool-XXXXXX";
    fd_ = mkstemp(name);
    if (fd_ < 0) fail(errno, "cannot make the printer spool");
    unlink(name);  // the spool lives only as long as its descriptor
  }
  ~SpoolSink() override {
    if (fd_ >= 0) ::close(fd_);
  }
  void write(std::string_view bytes) override { writeAll(fd_, bytes, "cannot write the printer spool"); }
  void close() override {
    if (fd_ < 0) return;
    if (lseek(fd_, 0, SEEK_SET) < 0) fail(errno, "cannot read the printer spool");
    runPrinterCommand(command_, folder_, fd_);
    ::close(fd_);
    fd_ = -1;
  }

 private:
  std::string command_;
  std::filesystem::path folder_;
  int fd_ = -1;
};

class BothSinks : public OutputSink {
 public:
  BothSinks(std::unique_ptr<OutputSink> first, std::unique_ptr<OutputSink> second)
      : first_(std::move(first)), second_(std::move(second)) {}
  void write(std::string_view bytes) override {
    first_->write(bytes);
    second_->write(bytes);
  }
  void writeSetup(std::string_view bytes) override {
    first_->writeSetup(bytes);
    second_->writeSetup(bytes);
  }
  void close() override {
    first_->close();
    second_->close();
  }

 private:
  std::unique_ptr<OutputSink> first_, second_;
};

void setSerialLine(int fd) {
  if (!isatty(fd)) return;
  termios t{};
  if (tcgetattr(fd, &t) != 0) fail(errno, "cannot set the serial line");
  cfmakeraw(&t);
  cfsetispeed(&t, B1200);
  cfsetospeed(&t, B1200);
  t.c_cflag &= ~static_cast<tcflag_t>(PARENB | CSTOPB | CSIZE);
  t.c_cflag |= CS8 | CLOCAL;
  if (tcsetattr(fd, TCSANOW, &t) != 0) fail(errno, "cannot set the serial line");
}

}  // namespace

std::unique_ptr<OutputSink> openFileSink(const std::filesystem::path& path, FileMode mode, bool serial) {
  const int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | (mode == FileMode::Append ? O_APPEND | O_CREAT : O_CREAT | O_TRUNC);
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) fail(errno, "cannot open " + path.string());
  if (serial) {
    try {
      setSerialLine(fd);
    } catch (...) {
      ::close(fd);
      throw;
    }
  }
  struct stat st {};
  const bool disk_file = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && mode == FileMode::Create;
  return std::make_unique<FileSink>(fd, path.string(), disk_file);
}

std::unique_ptr<OutputSink> openScreenSink(console::Screen& screen) { return std::make_unique<ScreenSink>(screen); }

std::unique_ptr<OutputSink> openSpoolSink(const std::string& command, const std::filesystem::path& folder) {
  return std::make_unique<SpoolSink>(command, folder);
}

std::unique_ptr<OutputSink> openBothSinks(std::unique_ptr<OutputSink> first, std::unique_ptr<OutputSink> second) {
  return std::make_unique<BothSinks>(std::move(first), std::move(second));
}

void runPrinterCommand(const std::string& command, const std::filesystem::path& folder, int input,
                       const std::string& argument) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, 0);
  const std::string script = "cd \"$1\" && shift && exec /bin/sh -c \"$1\" sh \"$2\"";
  const std::string dir = folder.string();
  char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(script.c_str()),
                  const_cast<char*>("sh"), const_cast<char*>(dir.c_str()), const_cast<char*>(command.c_str()),
                  const_cast<char*>(argument.c_str()), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) fail(rc, "cannot start the printer command");
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail(EIO, "the printer command failed: " + command);
}

}  // namespace frame
