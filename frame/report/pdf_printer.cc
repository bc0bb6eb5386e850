// The PDF printer as the report channel reaches it: the drawing (cairo, FreeType)
// is a module of its own, loaded the first time a report goes to a PDF printer.

#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "frame/report/pdf_sink.h"
#include "store/engine_module.h"

namespace frame {

std::unique_ptr<OutputSink> openPdfSink(const PdfReport& report) {
  using Entry = std::unique_ptr<OutputSink> (*)(const PdfReport&);
  static const Entry entry = [] {
    try {
      return reinterpret_cast<Entry>(store::moduleEntry("ap_pdf", "ap_open_pdf_sink", "the PDF printer"));
    } catch (const std::runtime_error& e) {
      // A printer that cannot print: the operator sees why and may choose another.
      throw std::system_error(std::make_error_code(std::errc::no_such_file_or_directory), e.what());
    }
  }();
  return entry(report);
}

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
