#pragma once
// The paper of the PDF printer: pages drawn through cairo's PDF surface into an
// open file, in one fixed pitch, 10 characters an inch or 132 columns condensed
// on the same letter page for a wide report, 6 lines an inch; a check form is a
// page of its own length. The grid says where each printed character stands.
// Drawing is done by one thread at a time; the grid may be read by any.

#include <string>
#include <vector>

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "frame/report/pdf_layout.h"

namespace frame {

class PdfPages {
 public:
  // Writes the PDF to `fd` (left open), the file `file_name` in messages. Throws
  // std::system_error when the font cannot be read.
  PdfPages(int fd, std::string file_name, const std::string& title, bool wide, int form_lines);
  ~PdfPages();
  PdfPages(const PdfPages&) = delete;
  PdfPages& operator=(const PdfPages&) = delete;

  const PdfGrid& grid() const { return grid_; }
  // Draws one page of glyphs placed on the grid.
  void drawPage(const std::vector<cairo_glyph_t>& glyphs);
  // Writes the rest of the file; throws std::system_error when any of it could
  // not be written.
  void finish();

 private:
  static cairo_status_t writeOut(void* closure, const unsigned char* data, unsigned int length);
  bool flushOut();
  void openFont();

  int fd_;
  std::string file_name_;
  int write_errno_ = 0;
  std::string out_;  // cairo's bytes gathered into blocks before they reach the file
  PdfGrid grid_{};
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  cairo_font_face_t* font_face_ = nullptr;
  double advance_ = 0.6;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
};

}  // namespace frame
