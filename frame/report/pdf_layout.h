#pragma once
// Printed bytes laid out as the PDF printer's pages: a form feed starts a page,
// and so does the line after a page's last (66 lines, or a check form's length).
// Every character stands at its printed line and column; control bytes take no
// place on the paper. A finished page is handed on as the glyphs to draw, each at
// its place on the page in points from the top left corner.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <cairo.h>

namespace frame {

struct PdfGrid {
  int lines_per_page;
  double line_pitch;     // points from a line to the next
  double column_pitch;   // points from a column to the next
  double left_margin;    // points from the left edge to column 1
  double baseline;       // points from the top of a line to its characters' baseline
  std::array<unsigned long, 256> glyphs;  // the face's glyph of each printer byte
};

class PdfLayout {
 public:
  // `page` receives each finished page; it may swap the vector's contents away.
  using PageDone = std::function<void(std::vector<cairo_glyph_t>& glyphs)>;
  PdfLayout(const PdfGrid& grid, PageDone page);

  void print(std::string_view bytes);
  // Ends the last page; an empty report is one blank page, as paper would be.
  void finish();

 private:
  void endPage();

  PdfGrid grid_;
  PageDone page_done_;
  std::vector<std::string> lines_;  // the lines of the page being printed
  size_t lines_used_ = 0;           // lines of lines_ holding text on this page
  size_t line_ = 0, column_ = 0;
  bool full_ = false;  // the page's last line has ended: what follows starts the next page
  int pages_ = 0;
  std::vector<cairo_glyph_t> glyphs_;
};

}  // namespace frame
