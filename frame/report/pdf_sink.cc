#include "frame/report/pdf_sink.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "frame/report/pdf_pages.h"

namespace frame {

namespace {

[[noreturn]] void fail(int err, const std::string& what) { throw std::system_error(err, std::generic_category(), what); }

// At most this many pages wait for the drawing, so memory stays that of a few
// pages however long the report is. A report that fills the queue waits until
// it is half drawn, so the two threads wake each other every few pages only.
constexpr size_t kPagesWaiting = 8;
constexpr size_t kPagesResumed = kPagesWaiting / 2;

// The pages are drawn on a thread of their own while the report goes on reading
// and printing: the drawing costs more than the report itself. The report lays
// out each page and hands its glyphs over; the drawing takes them in the order
// printed, so the file is the same as if the report drew each page itself.
class PdfSink : public OutputSink {
 public:
  explicit PdfSink(const PdfReport& report) : report_(report) {
    part_ = report.folder / ("." + report.name + ".pdf.part");
    fd_ = ::open(part_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) fail(errno, "cannot make " + part_.string());
    part_left_ = true;
    try {
      pages_ = std::make_unique<PdfPages>(fd_, part_.string(), report.name, report.wide, report.form_lines);
      layout_.emplace(pages_->grid(), [this](std::vector<cairo_glyph_t>& glyphs) { handOver(glyphs); });
      drawing_ = std::thread(&PdfSink::draw, this);
    } catch (...) {
      discard();
      throw;
    }
  }

  ~PdfSink() override {
    stopDrawing(/*abandon=*/true);
    discard();
  }

  void write(std::string_view bytes) override { layout_->print(bytes); }

  // The paper needs no set-up: the pitch is the PDF's own.
  void writeSetup(std::string_view) override {}

  // The operator may retry a close that failed: a file that could not be
  // written is lost (each retry says so), a name or a command is tried again.
  void close() override {
    if (lost_) std::rethrow_exception(lost_);
    if (fd_ >= 0) {
      try {
        finishFile();
      } catch (...) {
        lost_ = std::current_exception();
        discard();
        throw;
      }
    }
    if (file_.empty()) file_ = publish();
    if (!report_.command.empty() && !handed_) {
      handToCommand(file_);
      handed_ = true;
    }
  }

 private:
  // Draws the last page and writes the file whole under its hidden name.
  void finishFile() {
    layout_->finish();
    stopDrawing(/*abandon=*/false);
    if (drawing_error_) std::rethrow_exception(drawing_error_);
    pages_->finish();
    pages_.reset();
    if (fsync(fd_) != 0) fail(errno, "cannot finish " + part_.string());
    ::close(fd_);
    fd_ = -1;
  }

  // Queues a laid-out page for the drawing, waiting while the drawing is behind.
  // The page's vector is swapped for a drawn one, whose room it reuses.
  void handOver(std::vector<cairo_glyph_t>& glyphs) {
    std::unique_lock lock(mutex_);
    if (waiting_.size() >= kPagesWaiting) room_.wait(lock, [&] { return waiting_.size() <= kPagesResumed; });
    const bool idle = waiting_.empty();  // only then may the drawing be asleep
    waiting_.push_back(std::move(glyphs));
    glyphs = {};
    if (!spare_.empty()) {
      glyphs = std::move(spare_.back());
      spare_.pop_back();
    }
    lock.unlock();
    if (idle) work_.notify_one();
  }

  // The drawing thread: draws each page as it comes until the report ends. A
  // failure is kept for close() and the rest of the report is dropped.
  void draw() {
    std::unique_lock lock(mutex_);
    for (;;) {
      work_.wait(lock, [&] { return !waiting_.empty() || ending_; });
      if (waiting_.empty()) return;
      std::vector<cairo_glyph_t> page = std::move(waiting_.front());
      waiting_.pop_front();
      const bool resume = waiting_.size() == kPagesResumed;
      const bool drop = abandoned_ || drawing_error_;
      lock.unlock();
      if (resume) room_.notify_one();
      if (!drop) {
        try {
          pages_->drawPage(page);
        } catch (...) {
          drawing_error_ = std::current_exception();
        }
      }
      lock.lock();
      spare_.push_back(std::move(page));
    }
  }

  // Ends the drawing thread once it has drawn what was handed over (or at once,
  // when the report is abandoned).
  void stopDrawing(bool abandon) {
    if (!drawing_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      ending_ = true;
      abandoned_ = abandon;
    }
    work_.notify_one();
    drawing_.join();
  }

  // Gives the finished file its name: the first of NAME.pdf, NAME-2.pdf ... not taken.
  std::filesystem::path publish() {
    for (int n = 1;; ++n) {
      const std::filesystem::path file =
          report_.folder / (report_.name + (n == 1 ? "" : "-" + std::to_string(n)) + ".pdf");
      if (::link(part_.c_str(), file.c_str()) == 0) {
        ::unlink(part_.c_str());
        part_left_ = false;
        syncFolder();
        return file;
      }
      if (errno != EEXIST) fail(errno, "cannot name " + file.string());
    }
  }

  void syncFolder() {
    const int dir = ::open(report_.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    ::fsync(dir);
    ::close(dir);
  }

  void handToCommand(const std::filesystem::path& file) {
    const int input = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (input < 0) fail(errno, "cannot read " + file.string());
    try {
      runPrinterCommand(report_.command, report_.command_folder, input, file.string());
    } catch (...) {
      ::close(input);
      throw;
    }
    ::close(input);
  }

  // A report that was not finished leaves no file behind.
  void discard() {
    layout_.reset();
    pages_.reset();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (part_left_) ::unlink(part_.c_str());
    part_left_ = false;
  }

  PdfReport report_;
  std::filesystem::path part_;
  int fd_ = -1;
  bool part_left_ = false;           // the hidden file is ours to remove
  std::unique_ptr<PdfPages> pages_;  // drawn on by the drawing thread alone while it runs
  std::optional<PdfLayout> layout_;  // the report's side: lays out the pages
  std::thread drawing_;
  std::mutex mutex_;                 // guards what follows
  std::condition_variable work_, room_;
  std::deque<std::vector<cairo_glyph_t>> waiting_;  // pages handed over, oldest first
  std::vector<std::vector<cairo_glyph_t>> spare_;   // drawn pages, kept for their room
  bool ending_ = false, abandoned_ = false;
  std::exception_ptr drawing_error_;  // written by the drawing thread, read after it ends
  std::exception_ptr lost_;           // why the file could not be written
  std::filesystem::path file_;        // the finished file under its name
  bool handed_ = false;               // the command has received it
};

}  // namespace

}  // namespace frame

// The PDF printer module's one entry, found by name when the module is loaded.
extern "C" std::unique_ptr<frame::OutputSink> ap_open_pdf_sink(const frame::PdfReport& report) {
  return std::make_unique<frame::PdfSink>(report);
}
