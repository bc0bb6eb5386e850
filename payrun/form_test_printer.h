#pragma once
// A FormPrinter that keeps the printed lines, moving to a column as the report
// channel does: to the next line when the position is already past it.

#include <string>
#include <vector>

#include "payrun/check_form.h"

namespace payrun::testing {

class LinePrinter : public FormPrinter {
 public:
  void at(int column, std::string_view text) override {
    if (static_cast<int>(current_.size()) + 1 > column) endLine();
    current_.resize(static_cast<size_t>(column - 1), ' ');
    current_ += text;
  }
  void endLine() override {
    lines.push_back(current_);
    current_.clear();
  }
  std::vector<std::string> lines;

 private:
  std::string current_;
};

// `text` placed from `column` on a line that already holds `line`.
inline std::string place(std::string line, int column, const std::string& text) {
  line.resize(static_cast<size_t>(column - 1), ' ');
  return line + text;
}

}  // namespace payrun::testing
