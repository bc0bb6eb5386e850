/*
 * Parses end-to-end case files into a CaseFile and puts program output into the form the cases are
 * written in, so that expected and actual text can be compared as strings. Reading takes two
 * passes: readLines flattens the includes into one list of lines, then readCaseFile cuts that list
 * at its "=== " headers and stores each section as it ends. The passes share the marker sections
 * start-of-include and end-of-include, which readLines puts around a fixture's lines. The other
 * functions work on the strings they are given and keep no state.
 */
#include "tests/support/case_file.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

namespace {

// The lines of a case with every "=== include NAME" replaced by the lines of
// fixtures/NAME.fixture beside it, which may include others in turn.
void readLines(const std::filesystem::path& path, const std::filesystem::path& fixtures, int depth,
               std::vector<std::string>& lines) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  // Ends an include cycle, which would otherwise recurse without limit. The case itself is depth
  // 0, so fixtures may nest eight deep.
  if (depth > 8) throw std::runtime_error(path.string() + ": fixtures include each other");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("=== include ", 0) != 0) {
      lines.push_back(line);
      continue;
    }
    // The fixture's lines before its first section are comments, as in a case.
    lines.push_back("=== start-of-include");
    // "=== include " is 12 characters, so "=== include vendors" reads vendors.fixture. A nested
    // include looks in the same folder as the case's own.
    readLines(fixtures / (line.substr(12) + ".fixture"), fixtures, depth + 1, lines);
    lines.push_back("=== end-of-include");
  }
}

}  // namespace

CaseFile readCaseFile(const std::string& path) {
  std::vector<std::string> lines;
  readLines(path, std::filesystem::path(path).parent_path() / "fixtures", 0, lines);
  CaseFile c;
  c.name = path;
  std::string section, argument, body;
  // Stores the section that has just ended, so it runs at each header and once more after the last
  // line. Settings add up and the list sections append, while a later company, run, keys or exit
  // replaces an earlier one.
  auto flush = [&] {
    if (section.empty() || section == "start-of-include" || section == "end-of-include") return;
    if (section == "company") c.company = argument;
    else if (section == "settings") c.settings += body;
    else if (section == "load") c.loads.emplace_back(argument, body);
    else if (section == "run") c.program = argument;
    else if (section == "keys") c.keys = body;
    else if (section == "exit") c.exit_code = std::stoi(argument);
    else if (section == "file") c.files.emplace_back(argument, body.empty() ? body : body.substr(0, body.size() - 1));
    else if (section == "screen") c.screens.emplace_back(argument, body);
    else if (section == "attributes") c.attributes.emplace_back(argument, body);
    else if (section == "records") {
      std::istringstream words(argument);
      CaseFile::Records r;
      words >> r.file;
      for (std::string f; words >> f;) r.fields.push_back(f);
      r.expected = body;
      c.records.push_back(std::move(r));
    }
    else if (section == "pdf") {
      std::istringstream words(argument);
      CaseFile::Pdf p;
      words >> p.pdf >> p.text >> p.form_lines;
      c.pdfs.push_back(p);
    } else if (section == "pdfwords") {
      std::istringstream words(argument);
      CaseFile::PdfWords w;
      // With no PITCH given, the stream is already at its end and the default of 10 stays.
      words >> w.pdf >> w.pitch;
      w.expected = body;
      c.pdf_words.push_back(w);
    }
    else throw std::runtime_error(path + ": unknown section " + section);
  };
  for (const std::string& line : lines) {
    if (line.rfind("=== ", 0) == 0) {
      flush();
      const std::string rest = line.substr(4);
      const size_t blank = rest.find(' ');
      section = rest.substr(0, blank);
      argument = blank == std::string::npos ? "" : rest.substr(blank + 1);
      body.clear();
      continue;
    }
    if (section.empty() || section == "start-of-include") continue;
    if ((section == "load" || section == "settings") && line.rfind("#", 0) == 0) continue;
    // The section before an include is not resumed after it, so a line here would belong to
    // nothing. Empty lines may still separate the include from the next header.
    if (section == "end-of-include") {
      if (line.empty()) continue;
      throw std::runtime_error(path + ": an include is followed by a line outside any section: " + line);
    }
    body += line + "\n";
  }
  flush();
  if (c.program.empty()) throw std::runtime_error(path + ": names no program (=== run PROGRAM)");
  return c;
}

std::string selectFields(const std::string& dump, const std::vector<std::string>& fields) {
  if (fields.empty()) return dump;
  std::istringstream in(dump);
  std::string line, out;
  while (std::getline(in, line)) {
    const auto record = nlohmann::ordered_json::parse(line);
    // An ordered object keeps insertion order: fields B, A turn {"A":1,"B":2} into {"B":2,"A":1}.
    // A field the record lacks is left out, not written as null.
    nlohmann::ordered_json picked = nlohmann::ordered_json::object();
    for (const auto& f : fields)
      if (record.contains(f)) picked[f] = record[f];
    out += picked.dump() + "\n";
  }
  return out;
}

std::string renderReport(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Unsigned, so that bytes from 128 up are copied as they are and do not count as negative,
    // below 32.
    const auto c = static_cast<unsigned char>(bytes[i]);
    // A CR without LF falls through to the control bytes and shows as <x0D>.
    if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      out += '\n';
      ++i;
    } else if (c == '\n') {
      out += "<LF>";  // a line end without CR is a fault the comparison must show
    } else if (c == '\f') {
      out += "<FF>";
    } else if (c == 27) {
      out += "<ESC>";
    } else if (c < 32) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "<x%02X>", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::vector<std::string> transcriptScreens(const std::string& transcript) {
  std::vector<std::string> screens;
  std::istringstream in(transcript);
  std::string line;
  bool in_attributes = false;
  while (std::getline(in, line)) {
    if (line.rfind("--- screen ", 0) == 0) {
      screens.emplace_back();
      in_attributes = false;
      continue;
    }
    if (line == "--- attributes ---") {
      in_attributes = true;
      continue;
    }
    if (!screens.empty() && !in_attributes) screens.back() += line + "\n";
  }
  return screens;
}

std::vector<std::string> transcriptAttributes(const std::string& transcript) {
  std::vector<std::string> snapshots;
  std::istringstream in(transcript);
  std::string line;
  bool in_attributes = false;
  while (std::getline(in, line)) {
    if (line.rfind("--- screen ", 0) == 0) {
      snapshots.emplace_back();
      in_attributes = false;
    } else if (line == "--- attributes ---") {
      in_attributes = true;
    } else if (in_attributes && !snapshots.empty()) {
      // "nnhnn" becomes "nnh", and a row of nothing but "n" becomes an empty line, so the rows
      // below keep their places.
      const size_t last = line.find_last_not_of('n');
      snapshots.back() += (last == std::string::npos ? "" : line.substr(0, last + 1)) + "\n";
    }
  }
  return snapshots;
}

std::string withoutTrailingEmptyLines(std::string text) {
  while (text.size() >= 2 && text[text.size() - 1] == '\n' && text[text.size() - 2] == '\n') text.pop_back();
  // The loop stops at a single line end, so text made of empty lines alone still needs this to
  // equal an empty section.
  if (text == "\n") text.clear();
  return text;
}

}  // namespace testsupport
