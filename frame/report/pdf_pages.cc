#include "frame/report/pdf_pages.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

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
// Cairo hands its output over in pieces of a few bytes; the file gets blocks.
constexpr size_t kOutputBlock = 64 * 1024;

[[noreturn]] void fail(int err, const std::string& what) { throw std::system_error(err, std::generic_category(), what); }

// The character pitch: 10 an inch, or 132 columns in the width 80 columns take
// at 10 an inch less a little, as condensed print (about 17 an inch) does.
double columnPitch(bool wide) { return wide ? kInch / 17 : kInch / 10; }

}  // namespace

PdfPages::PdfPages(int fd, std::string file_name, const std::string& title, bool wide, int form_lines)
    : fd_(fd), file_name_(std::move(file_name)) {
  grid_.lines_per_page = form_lines > 0 ? form_lines : kPageLines;
  grid_.line_pitch = kLinePitch;
  grid_.column_pitch = columnPitch(wide);
  grid_.left_margin = kLeftMargin;
  grid_.baseline = kBaseline;
  out_.reserve(kOutputBlock);
  try {
    openFont();
  } catch (...) {
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
    throw;
  }
  surface_ = cairo_pdf_surface_create_for_stream(&PdfPages::writeOut, this, kPageWidth,
                                                 grid_.lines_per_page * kLinePitch);
  cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, title.c_str());
  cr_ = cairo_create(surface_);
  cairo_set_font_face(cr_, font_face_);
  cairo_matrix_t m;
  cairo_matrix_init_scale(&m, columnPitch(wide) / advance_, kFontHeight);
  cairo_set_font_matrix(cr_, &m);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(cr_, options);
  cairo_font_options_destroy(options);
  cairo_set_source_rgb(cr_, 0, 0, 0);
}

PdfPages::~PdfPages() {
  if (cr_) cairo_destroy(cr_);
  if (surface_) cairo_surface_destroy(surface_);
  if (font_face_) cairo_font_face_destroy(font_face_);
  if (face_) FT_Done_Face(face_);
  if (library_) FT_Done_FreeType(library_);
}

// Draws the page's glyphs and starts the next page. Without text clusters cairo
// takes each glyph's character from the face for the text map, at less cost.
void PdfPages::drawPage(const std::vector<cairo_glyph_t>& glyphs) {
  if (!glyphs.empty()) cairo_show_glyphs(cr_, glyphs.data(), static_cast<int>(glyphs.size()));
  cairo_show_page(cr_);
}

void PdfPages::finish() {
  cairo_destroy(cr_);
  cr_ = nullptr;
  cairo_surface_finish(surface_);
  const cairo_status_t status = cairo_surface_status(surface_);
  cairo_surface_destroy(surface_);
  surface_ = nullptr;
  if (status == CAIRO_STATUS_SUCCESS && !flushOut()) fail(write_errno_, "cannot write " + file_name_);
  if (status != CAIRO_STATUS_SUCCESS)
    fail(write_errno_ ? write_errno_ : EIO, "cannot write " + file_name_ + ": " + cairo_status_to_string(status));
}

cairo_status_t PdfPages::writeOut(void* closure, const unsigned char* data, unsigned int length) {
  auto* self = static_cast<PdfPages*>(closure);
  if (self->out_.size() + length > kOutputBlock && !self->flushOut()) return CAIRO_STATUS_WRITE_ERROR;
  self->out_.append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

bool PdfPages::flushOut() {
  const char* data = out_.data();
  size_t length = out_.size();
  while (length > 0) {
    const ssize_t n = ::write(fd_, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      write_errno_ = errno;
      return false;
    }
    data += n;
    length -= static_cast<size_t>(n);
  }
  out_.clear();
  return true;
}

void PdfPages::openFont() {
  if (FT_Init_FreeType(&library_) != 0) fail(ENOMEM, "cannot start the font library");
  if (FT_New_Face(library_, kFontFile, 0, &face_) != 0) fail(ENOENT, std::string("cannot open the font ") + kFontFile);
  if (FT_Load_Char(face_, '0', FT_LOAD_NO_SCALE) != 0) fail(EIO, std::string("cannot read the font ") + kFontFile);
  advance_ = static_cast<double>(face_->glyph->advance.x) / face_->units_per_EM;
  for (int b = 0; b < 256; ++b)
    grid_.glyphs[static_cast<size_t>(b)] = FT_Get_Char_Index(face_, console::cp437ToUnicode(static_cast<uint8_t>(b)));
  font_face_ = cairo_ft_font_face_create_for_ft_face(face_, 0);
}

}  // namespace frame
