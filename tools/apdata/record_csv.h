#pragma once
// Records as spreadsheet rows, through the same field table and rules as the JSON
// forms: a header row of the layout's field names, then one row a record. A
// number is written as the JSON dump writes it (the shortest form that reads back
// the same) and text as its JSON string holds it (trailing blanks removed, a byte
// above 127 as U+0080..U+00FF in UTF-8). On reading, the columns may come in any
// order and any may be left out; an empty cell leaves its field blank or zero.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "csv/csv.h"
#include "records/fields.h"

namespace apdata {

std::vector<std::string> csvHeader(const records::Layout& layout);
std::vector<std::string> recordToCsv(const records::Layout& layout, std::string_view record);

// The columns of a header row, checked against the layout; throws CommandError
// ("row 1, column NAME: ...") for a name the layout lacks or one given twice.
struct CsvColumns {
  std::vector<const records::Field*> fields;  // one a column, in the header's order
};
CsvColumns readCsvHeader(const records::Layout& layout, const csv::Row& header);

// One data row as a record; throws CommandError ("row N, column NAME: ...").
std::string recordFromCsv(const records::Layout& layout, const CsvColumns& columns, const csv::Row& row);

}  // namespace apdata
