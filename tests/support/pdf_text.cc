/*
 * Reduces printer output and PDF files to plain lists that tests can compare. Printer bytes are
 * decoded here, while PDFs go through pdftotext by way of runProcess, and a nonzero exit from it
 * becomes an exception. Both page readers pass each line through the same clean-up, so spacing and
 * blank lines cannot make them differ. The word reader instead turns box coordinates in points
 * into lines and columns.
 */
#include "tests/support/pdf_text.h"

#include <cmath>
#include <regex>
#include <sstream>

#include "console/cp437.h"
#include "tests/support/process.h"

namespace testsupport {

namespace {

// Runs of blanks closed up, blanks at both ends removed.
std::string closedUp(const std::string& line) {
  // A blank goes in only after a non-blank, so leading blanks never enter and a tab counts as a
  // space.
  std::string out;
  for (char c : line) {
    if (c == ' ' || c == '\t') {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

void addLine(std::vector<std::string>& page, const std::string& line) {
  const std::string text = closedUp(line);
  if (!text.empty()) page.push_back(text);
}

}  // namespace

PageLines printedPages(const std::string& bytes, int form_lines) {
  PageLines pages(1);
  std::string line;
  int lines_on_page = 0;
  bool page_has_bytes = false;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    // The byte after Esc is stepped over whatever its value, so a command letter does not show up
    // as text.
    if (c == 27) {
      ++i;
    } else if (c == '\n') {
      addLine(pages.back(), line);
      line.clear();
      page_has_bytes = true;
      // Blank lines count towards the form although addLine drops them, because they still take up
      // paper.
      if (form_lines > 0 && ++lines_on_page == form_lines) {
        pages.emplace_back();
        lines_on_page = 0;
        page_has_bytes = false;
      }
    } else if (c == '\f') {
      addLine(pages.back(), line);
      line.clear();
      pages.emplace_back();
      lines_on_page = 0;
      page_has_bytes = false;
    } else if (c >= 32 && c != 127) {
      // Upper CP437 bytes become UTF-8, so one printed byte can add several bytes to the line.
      line += c < 128 ? std::string(1, static_cast<char>(c)) : console::utf8(console::cp437ToUnicode(c));
      page_has_bytes = true;
    }
  }
  addLine(pages.back(), line);
  // A newline also sets page_has_bytes, so a last page of blank lines stays as an empty entry. The
  // size check leaves one page for empty input.
  if (!page_has_bytes && line.empty() && pages.size() > 1) pages.pop_back();  // nothing after the last page's end
  return pages;
}

PageLines pdfPages(const std::filesystem::path& pdf) {
  const auto r = runProcess({"/usr/bin/pdftotext", "-layout", pdf.string(), "-"}, "");
  if (r.exit_code != 0) throw std::runtime_error("pdftotext " + pdf.string() + ": " + r.err);
  PageLines pages(1);
  std::string line;
  for (char c : r.out) {
    if (c == '\n') {
      addLine(pages.back(), line);
      line.clear();
    } else if (c == '\f') {
      addLine(pages.back(), line);
      line.clear();
      pages.emplace_back();
    } else {
      line += c;
    }
  }
  addLine(pages.back(), line);
  if (pages.back().empty() && pages.size() > 1) pages.pop_back();  // pdftotext ends every page with a form feed
  return pages;
}

std::vector<PdfWord> pdfWords(const std::filesystem::path& pdf, double pitch) {
  const auto r = runProcess({"/usr/bin/pdftotext", "-bbox", pdf.string(), "-"}, "");
  if (r.exit_code != 0) throw std::runtime_error("pdftotext -bbox " + pdf.string() + ": " + r.err);
  // The printed grid: column 1 a quarter inch from the left edge, 6 lines an inch.
  constexpr double kLeftMargin = 18, kLinePitch = 12;
  // At 10 characters an inch a column is 7.2 points wide.
  const double column_width = 72 / pitch;
  static const std::regex kWord(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.-]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
  std::vector<PdfWord> words;
  static const std::regex kPage(R"re(<page width="([0-9.]+)")re");
  int page = 0;
  double page_width = 0;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) {
    std::smatch p;
    // The page element comes before its words, so its number and width hold for the words that
    // follow.
    if (std::regex_search(line, p, kPage)) {
      ++page;
      page_width = std::stod(p[1]);
    }
    std::smatch m;
    if (!std::regex_search(line, m, kWord)) continue;
    const double x = std::stod(m[1]), y_middle = (std::stod(m[2]) + std::stod(m[4])) / 2;
    // Rounds to the nearest column: at pitch 10 an x of 40 is 3.06 columns in, so column 4 with an
    // offset of 0.4 points.
    const int column = static_cast<int>(std::lround((x - kLeftMargin) / column_width)) + 1;
    words.push_back({page, static_cast<int>(std::floor(y_middle / kLinePitch)) + 1, column, m[5],
                     x - (kLeftMargin + (column - 1) * column_width), std::stod(m[3]) <= page_width});
  }
  return words;
}

}  // namespace testsupport
