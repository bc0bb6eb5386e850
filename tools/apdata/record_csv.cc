/*
 * Converts records to CSV cells and back by way of their JSON form, so that both formats keep the
 * same field rules. For reading, readCsvHeader must run first: it resolves the column names to
 * fields of the layout, and recordFromCsv then pairs those fields with the cells of each row by
 * position. Both steps need the same layout.
 */
#include "tools/apdata/record_csv.h"

#include <set>

#include "tools/apdata/commands.h"
#include "tools/apdata/record_json.h"

namespace apdata {

using records::Enc;

std::vector<std::string> csvHeader(const records::Layout& layout) {
  std::vector<std::string> names;
  // Filler is left out here just as recordToJson leaves it out, so names and cells line up one to
  // one.
  for (const records::Field& f : layout.fields)
    if (f.enc != Enc::Filler) names.emplace_back(f.name);
  return names;
}

std::vector<std::string> recordToCsv(const records::Layout& layout, std::string_view record) {
  const nlohmann::ordered_json object = recordToJson(layout, record, false);
  std::vector<std::string> cells;
  // A string is taken bare, since dump() would put JSON quotes around it; numbers go through
  // dump().
  for (const auto& [name, value] : object.items())
    cells.push_back(value.is_string() ? value.get<std::string>() : value.dump());
  return cells;
}

namespace {

std::string at(const csv::Row& row, const std::string& column) {
  return "row " + std::to_string(row.number) + ", column " + column + ": ";
}

bool isNumber(Enc e) { return e == Enc::Dbl || e == Enc::Sgl || e == Enc::Int || e == Enc::Byte; }

}  // namespace

CsvColumns readCsvHeader(const records::Layout& layout, const csv::Row& header) {
  CsvColumns columns;
  std::set<std::string> seen;
  for (const std::string& name : header.fields) {
    const records::Field* f = layout.find(name);
    if (!f) throw CommandError(at(header, cutForMessage(name)) + "is not a field of " + std::string(layout.name));
    if (!seen.insert(name).second) throw CommandError(at(header, name) + "is given twice");
    columns.fields.push_back(f);
  }
  return columns;
}

std::string recordFromCsv(const records::Layout& layout, const CsvColumns& columns, const csv::Row& row) {
  // A short row is refused and not filled up: two cells under a header of three is an error,
  // because the cells are matched by position alone.
  if (row.fields.size() != columns.fields.size())
    throw CommandError("row " + std::to_string(row.number) + ": has " + std::to_string(row.fields.size()) +
                       " cells where the header has " + std::to_string(columns.fields.size()));
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  for (size_t i = 0; i < row.fields.size(); ++i) {
    const records::Field& f = *columns.fields[i];
    const std::string name(f.name);
    const std::string& cell = row.fields[i];
    if (!isNumber(f.enc)) {
      // Text is taken as it stands, so a cell 00123 in a text column keeps its zeros.
      object[name] = cell;
      continue;
    }
    if (cell.empty()) continue;  // zero, as a field left out
    // A number cell is read as the JSON dump writes numbers, so that what a
    // dump wrote reads back the same and text in a number column is refused.
    auto value = nlohmann::ordered_json::parse(cell, nullptr, false);
    // With exceptions turned off, bad syntax comes back as a discarded value. The second test
    // refuses valid JSON of another kind, such as true; 007 fails the first, as JSON allows no
    // leading zeros.
    if (value.is_discarded() || !value.is_number())
      throw CommandError(at(row, name) + "\"" + cutForMessage(cell) + "\" is not a number");
    object[name] = value;
  }
  try {
    return recordFromJson(layout, object);
  } catch (const FieldError& e) {
    // Cuts the field name and the two characters after it from the message, since at() already
    // names the column.
    throw CommandError(at(row, e.field) + std::string(e.what()).substr(e.field.size() + 2));
  }
}

}  // namespace apdata
