#include "frame/report/pdf_layout.h"

#include <algorithm>
#include <utility>

namespace frame {

namespace {

// A run of blanks this short between two words is drawn as blank characters:
// the reader of the PDF draws them for less than it takes to move past them.
constexpr size_t kDrawnBlanks = 1;

}  // namespace

PdfLayout::PdfLayout(const PdfGrid& grid, PageDone page) : grid_(grid), page_done_(std::move(page)) {}

void PdfLayout::print(std::string_view bytes) {
  for (char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\r') {
      column_ = 0;
    } else if (c == '\n') {
      if (full_) endPage();
      column_ = 0;
      if (++line_ >= static_cast<size_t>(grid_.lines_per_page)) full_ = true;
    } else if (c == '\f') {
      endPage();  // on a page just filled, the form feed only ends it
    } else if (c >= 32 && c != 127) {
      if (full_) endPage();
      if (lines_.size() < line_ + 1) lines_.resize(line_ + 1);
      lines_used_ = std::max(lines_used_, line_ + 1);
      std::string& text = lines_[line_];
      if (text.size() < column_ + 1) text.resize(column_ + 1, ' ');
      text[column_++] = ch;
    }
  }
}

void PdfLayout::finish() {
  if (line_ > 0 || lines_used_ > 0 || pages_ == 0) endPage();
}

// Hands on the page's characters, each at its line and column, and starts the next page.
void PdfLayout::endPage() {
  glyphs_.clear();
  for (size_t l = 0; l < lines_used_; ++l) {
    const double y = static_cast<double>(l) * grid_.line_pitch + grid_.baseline;
    std::string& text = lines_[l];
    for (size_t c = 0; c < text.size(); ++c) {
      if (text[c] == ' ') {
        const size_t next = text.find_first_not_of(' ', c);
        if (c == 0 || next == std::string::npos || next - c > kDrawnBlanks) {
          if (next == std::string::npos) break;
          c = next - 1;
          continue;
        }
      }
      glyphs_.push_back({grid_.glyphs[static_cast<uint8_t>(text[c])],
                         grid_.left_margin + static_cast<double>(c) * grid_.column_pitch, y});
    }
    text.clear();  // the line keeps its room for the next page
  }
  page_done_(glyphs_);
  ++pages_;
  lines_used_ = 0;
  line_ = 0;
  column_ = 0;
  full_ = false;
}

}  // namespace frame
