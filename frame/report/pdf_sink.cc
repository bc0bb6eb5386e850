#include "frame/report/pdf_sink.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>
#include <vector>

#include "console/cp437.h"

namespace frame {

namespace {

// The fixed-pitch face the bootstrap installs (Debian's fonts-dejavu-core).
constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

constexpr double kPoint = 1.0;
constexpr double kInch = 72 * kPoint;
constexpr double kPageWidth = 8.5 * kInch;
constexpr double kLinePitch = kInch / 6;  // 6 lines an inch
constexpr double kLeftMargin = 0.25 * kInch;
constexpr int kPageLines = 66;            // 11 inches
constexpr double kFontHeight = 11 * kPoint;
// The glyph's baseline within its line: the face's ascent at the font height,
// so that a line's characters sit inside its sixth of an inch.
constexpr double kBaseline = 9 * kPoint;

[[noreturn]] void fail(int err, const std::string& what) { throw std::system_error(err, std::generic_category(), what); }

// The character pitch: 10 an inch, or 132 columns in the width 80 columns take
// at 10 an inch less a little, as condensed print (about 17 an inch) does.
double columnPitch(bool wide) { return wide ? kInch / 17 : kInch / 10; }

class PdfSink : public OutputSink {
 public:
  explicit PdfSink(const PdfReport& report) : report_(report) {
    lines_per_page_ = report.form_lines > 0 ? report.form_lines : kPageLines;
    part_ = report.folder / ("." + report.name + ".pdf.part");
    fd_ = ::open(part_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) fail(errno, "cannot make " + part_.string());
    try {
      openFont();
    } catch (...) {
      discard();
      throw;
    }
    surface_ = cairo_pdf_surface_create_for_stream(&PdfSink::writeOut, this, kPageWidth,
                                                   lines_per_page_ * kLinePitch);
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, report.name.c_str());
    cr_ = cairo_create(surface_);
    cairo_set_font_face(cr_, font_face_);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, columnPitch(report.wide) / advance_, kFontHeight);
    cairo_set_font_matrix(cr_, &m);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr_, options);
    cairo_font_options_destroy(options);
    cairo_set_source_rgb(cr_, 0, 0, 0);
  }

  ~PdfSink() override {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
    if (font_face_) cairo_font_face_destroy(font_face_);
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
    discard();
  }

  void write(std::string_view bytes) override {
    for (char ch : bytes) {
      const auto c = static_cast<unsigned char>(ch);
      if (c == '\r') {
        column_ = 0;
      } else if (c == '\n') {
        if (full_) endPage();
        column_ = 0;
        if (++line_ >= static_cast<size_t>(lines_per_page_)) full_ = true;
      } else if (c == '\f') {
        endPage();  // on a page just filled, the form feed only ends it
      } else if (c >= 32 && c != 127) {
        if (full_) endPage();
        if (page_.size() < line_ + 1) page_.resize(line_ + 1);
        std::string& text = page_[line_];
        if (text.size() < column_ + 1) text.resize(column_ + 1, ' ');
        text[column_++] = ch;
      }
    }
  }

  // The paper needs no set-up: the pitch is the PDF's own.
  void writeSetup(std::string_view) override {}

  void close() override {
    if (fd_ < 0) return;
    if (line_ > 0 || !page_.empty()) endPage();
    if (pages_ == 0) showPage();  // an empty report is one blank page, as paper would be
    cairo_destroy(cr_);
    cr_ = nullptr;
    cairo_surface_finish(surface_);
    const cairo_status_t status = cairo_surface_status(surface_);
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    if (status != CAIRO_STATUS_SUCCESS)
      fail(write_errno_ ? write_errno_ : EIO, "cannot write " + part_.string() + ": " + cairo_status_to_string(status));
    if (fsync(fd_) != 0) fail(errno, "cannot finish " + part_.string());
    ::close(fd_);
    fd_ = -1;
    const std::filesystem::path file = publish();
    if (!report_.command.empty()) handToCommand(file);
  }

 private:
  static cairo_status_t writeOut(void* closure, const unsigned char* data, unsigned int length) {
    auto* self = static_cast<PdfSink*>(closure);
    while (length > 0) {
      const ssize_t n = ::write(self->fd_, data, length);
      if (n < 0) {
        if (errno == EINTR) continue;
        self->write_errno_ = errno;
        return CAIRO_STATUS_WRITE_ERROR;
      }
      data += n;
      length -= static_cast<unsigned int>(n);
    }
    return CAIRO_STATUS_SUCCESS;
  }

  void openFont() {
    if (FT_Init_FreeType(&library_) != 0) fail(ENOMEM, "cannot start the font library");
    if (FT_New_Face(library_, kFontFile, 0, &face_) != 0) fail(ENOENT, std::string("cannot open the font ") + kFontFile);
    if (FT_Load_Char(face_, '0', FT_LOAD_NO_SCALE) != 0) fail(EIO, std::string("cannot read the font ") + kFontFile);
    advance_ = static_cast<double>(face_->glyph->advance.x) / face_->units_per_EM;
    for (int b = 0; b < 256; ++b) {
      const char32_t code_point = console::cp437ToUnicode(static_cast<uint8_t>(b));
      glyphs_[static_cast<size_t>(b)] = FT_Get_Char_Index(face_, code_point);
      characters_[static_cast<size_t>(b)] = console::utf8(code_point);
    }
    font_face_ = cairo_ft_font_face_create_for_ft_face(face_, 0);
  }

  void endPage() {
    showPage();
    page_.clear();
    line_ = 0;
    column_ = 0;
    full_ = false;
  }

  // Draws the page's characters, each at its line and column, and starts the next page.
  void showPage() {
    const double pitch = columnPitch(report_.wide);
    glyphs_on_page_.clear();
    clusters_.clear();
    utf8_.clear();
    for (size_t l = 0; l < page_.size(); ++l) {
      const double y = static_cast<double>(l) * kLinePitch + kBaseline;
      for (size_t c = 0; c < page_[l].size(); ++c) {
        const auto byte = static_cast<uint8_t>(page_[l][c]);
        if (byte == ' ') continue;
        glyphs_on_page_.push_back({glyphs_[byte], kLeftMargin + static_cast<double>(c) * pitch, y});
        clusters_.push_back({static_cast<int>(characters_[byte].size()), 1});
        utf8_ += characters_[byte];
      }
    }
    if (!glyphs_on_page_.empty())
      cairo_show_text_glyphs(cr_, utf8_.data(), static_cast<int>(utf8_.size()), glyphs_on_page_.data(),
                             static_cast<int>(glyphs_on_page_.size()), clusters_.data(),
                             static_cast<int>(clusters_.size()), cairo_text_cluster_flags_t{});
    cairo_show_page(cr_);
    ++pages_;
  }

  // Gives the finished file its name: the first of NAME.pdf, NAME-2.pdf ... not taken.
  std::filesystem::path publish() {
    for (int n = 1;; ++n) {
      const std::filesystem::path file =
          report_.folder / (report_.name + (n == 1 ? "" : "-" + std::to_string(n)) + ".pdf");
      if (::link(part_.c_str(), file.c_str()) == 0) {
        ::unlink(part_.c_str());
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
    if (fd_ >= 0) {
      ::close(fd_);
      fd_ = -1;
      ::unlink(part_.c_str());
    }
  }

  PdfReport report_;
  int lines_per_page_ = kPageLines;
  std::filesystem::path part_;
  int fd_ = -1;
  int write_errno_ = 0;
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  cairo_font_face_t* font_face_ = nullptr;
  double advance_ = 0.6;
  std::array<unsigned long, 256> glyphs_{};      // the face's glyph of each printer byte
  std::array<std::string, 256> characters_;      // and its character in UTF-8, for the text map
  std::vector<cairo_glyph_t> glyphs_on_page_;    // kept from page to page, so a page costs no allocation
  std::vector<cairo_text_cluster_t> clusters_;
  std::string utf8_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  std::vector<std::string> page_;  // the lines of the page being printed
  size_t line_ = 0, column_ = 0;
  bool full_ = false;  // the page's last line has ended: what follows starts the next page
  int pages_ = 0;
};

}  // namespace

std::unique_ptr<OutputSink> openPdfSink(const PdfReport& report) { return std::make_unique<PdfSink>(report); }

std::string pdfReportName(const std::string& program, const std::string& working_date,
                          const std::string& time_of_day) {
  auto two = [](std::string_view part) {
    std::string digits;
    for (char c : part)
      if (c != ' ') digits += c;
    return std::string(2 - std::min<size_t>(2, digits.size()), '0') + digits;
  };
  const std::string yymmdd = two(working_date.substr(6, 2)) + two(working_date.substr(0, 2)) + two(working_date.substr(3, 2));
  const std::string hhmmss = two(time_of_day.substr(0, 2)) + two(time_of_day.substr(3, 2)) + two(time_of_day.substr(6, 2));
  return program + "-" + yymmdd + "-" + hhmmss;
}

}  // namespace frame
