#pragma once
// A printer that prints to PDF: the bytes of one report become one PDF file whose
// pages are the printed pages. A form feed starts a page, and so does the line
// after a page's last (66 lines at 6 lines an inch on a letter page; a check form
// is a page of its own length). Every character stands at its printed line and
// column in one fixed pitch, 10 characters an inch or 132 columns condensed on the
// same page for a wide report, so the file prints onto paper and check stock as
// the printer would have printed it. Set-up strings and other control bytes take
// no place on the paper. The file is written under a hidden name and appears whole
// under its own name when the report ends, with "-2", "-3" ... added when the name
// is taken; a printer command then receives it.

#include <filesystem>
#include <memory>
#include <string>

#include "frame/report/sinks.h"

namespace frame {

struct PdfReport {
  std::filesystem::path folder;  // where the file appears
  std::string name;              // PROGRAM-YYMMDD-HHMMSS, without ".pdf"
  bool wide = false;             // 132 columns condensed
  int form_lines = 0;            // a check form's length; 0 for pages of 66 lines
  std::string command;           // receives the finished file, "" for none
  std::filesystem::path command_folder;  // where the command runs
};

// Throws std::system_error when the file cannot be made.
std::unique_ptr<OutputSink> openPdfSink(const PdfReport& report);

// The name of a report's PDF: PROGRAM-YYMMDD-HHMMSS from the working date
// (MM/DD/YY) and the time of day (HH:MM:SS).
std::string pdfReportName(const std::string& program, const std::string& working_date,
                          const std::string& time_of_day);

}  // namespace frame
