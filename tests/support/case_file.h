#pragma once
// An end-to-end case in one file: the settings, the records to load, the key script,
// the exit status and the expected report files and screens, each after a line
// "=== WHAT". Lines before the first section and lines starting with "#" inside
// "load" and "settings" sections are comments.
//
//   === include NAME             the sections of fixtures/NAME.fixture beside the case (shared
//                                loads and settings); a fixture may include others
//   === company ACME             the company code (default ACME)
//   === settings                 extra top-level settings lines and tables (added up)
//   === load FILE                JSON records for `apdata load` (--replace for the one-record
//                                files of the catalogue); loads run in the order written
//   === run PROGRAM              the program to run: every case names one
//   === keys                     the key script
//   === exit N                   the expected exit status
//   === file NAME                the expected report file in the company directory; CR LF
//                                line ends are written as plain lines, a form feed as <FF>,
//                                Esc as <ESC>, other control bytes as <xNN>; the section's
//                                last line end is not part of the file
//   === screen last|N            the expected 25 rows of a screen snapshot (trailing empty
//                                rows may be left out)
//   === records FILE [FIELD..]   the records of FILE after the run, one JSON object a line as
//                                `apdata dump FILE` prints them; with FIELDs, only those
//                                fields of each record, in that order; the field "_hex" is
//                                the record's bytes in hexadecimal (`apdata dump --hex`)
//   === attributes last|N        the expected attribute rows of a snapshot, one letter per
//                                cell as the transcript writes them, each row without its
//                                trailing "n" (normal) cells; trailing empty rows may be left out
//   === pdf PDF TEXT [FORM]      a PDF printer's file in the company directory reads back as
//                                the printed text of the printer's text copy TEXT there: the
//                                same pages (of FORM lines each for a check run, else ended by
//                                form feeds), each with the same lines, blank lines left out and
//                                runs of blanks closed up
//   === pdfwords PDF PITCH       words of the PDF at their printed places, one a line:
//                                "PAGE LINE COLUMN WORD" on the grid of 6 lines and PITCH
//                                characters an inch

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct CaseFile {
  std::string name;
  std::string company = "ACME";
  std::string settings;
  std::vector<std::pair<std::string, std::string>> loads;  // file, JSON lines
  std::string program;
  std::string keys;
  int exit_code = 0;
  std::vector<std::pair<std::string, std::string>> files;    // name, expected text
  std::vector<std::pair<std::string, std::string>> screens;  // "last" or a number, expected rows
  struct Records {
    std::string file;
    std::vector<std::string> fields;  // empty: every field
    std::string expected;
  };
  std::vector<Records> records;
  std::vector<std::pair<std::string, std::string>> attributes;  // "last" or a number, expected rows
  struct Pdf {
    std::string pdf, text;
    int form_lines = 0;
  };
  std::vector<Pdf> pdfs;
  struct PdfWords {
    std::string pdf;
    double pitch = 10;
    std::string expected;  // "PAGE LINE COLUMN WORD" lines
  };
  std::vector<PdfWords> pdf_words;
};

// The lines of an `apdata dump`, each cut down to `fields` in their order (all of
// them when `fields` is empty).
std::string selectFields(const std::string& dump, const std::vector<std::string>& fields);

CaseFile readCaseFile(const std::string& path);

// A report file as the case files write it.
std::string renderReport(const std::string& bytes);

// The snapshots of a screen transcript, each as its 25 rows (without the header line).
std::vector<std::string> transcriptScreens(const std::string& transcript);

// The attribute rows of each snapshot (written with AP_SCREEN_ATTRS=1), each row
// without its trailing "n" cells.
std::vector<std::string> transcriptAttributes(const std::string& transcript);

// Text with trailing empty lines removed.
std::string withoutTrailingEmptyLines(std::string text);

}  // namespace testsupport
