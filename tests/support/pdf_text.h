#pragma once
// What a PDF printer's file shows, set against the printed text of the same report:
// the text of each page as `pdftotext -layout` reads it and as the printer's text
// copy holds it, both with blank lines left out and runs of blanks closed up, and
// the words of a page at the line and column their boxes (`pdftotext -bbox`) fall on.

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

using PageLines = std::vector<std::vector<std::string>>;  // the lines of each page

// The pages of printed bytes: a form feed ends a page, and so does the end of a
// form of `form_lines` lines when it is not 0. Esc and the byte after it are a
// printer command and other control bytes print nothing.
PageLines printedPages(const std::string& bytes, int form_lines = 0);
// The pages of a PDF as `pdftotext -layout` gives them back.
PageLines pdfPages(const std::filesystem::path& pdf);

struct PdfWord {
  int page, line, column;  // from 1, on the grid of 6 lines an inch and `pitch` characters an inch
  std::string text;
  double column_offset;  // how far, in points, the word starts off its column's grid position
  bool on_page;          // the word's box ends inside the page's width
};
// Every word of a PDF with the grid position its box falls on.
std::vector<PdfWord> pdfWords(const std::filesystem::path& pdf, double pitch);

}  // namespace testsupport
