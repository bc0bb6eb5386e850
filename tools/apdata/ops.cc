/*
 * Runs record-manager calls given as JSON arrays, one a line, on a single open handle, so a
 * transaction begun on one line is still open on the next. A line is checked in full and turned
 * into an operation, key number, key and data before the handle is called, and each call made
 * writes one result object. A status other than 0 is noted in the result and the return value, and
 * the run goes on. Malformed input ends the run with an exception, after an open transaction is
 * rolled back.
 */
#include <cstdint>
#include <istream>
#include <map>
#include <ostream>

#include "tools/apdata/commands.h"
#include "tools/apdata/json_line.h"
#include "tools/apdata/open_file.h"
#include "tools/apdata/record_json.h"

namespace apdata {

namespace {

using Json = nlohmann::ordered_json;

// A whole number that fits an int; a larger one would wrap into a valid-looking code.
bool isSmallWhole(const Json& v) {
  // A number written with a fraction or exponent, such as 2.0, is a float to the parser and is
  // refused.
  if (!v.is_number_integer()) return false;
  // Unsigned values are compared as unsigned, since one above the signed 64-bit range would turn
  // negative in int64_t. Without the limit, 4294967298 would be cut to 2 and run as an Insert.
  if (v.is_number_unsigned()) return v.get<uint64_t>() <= static_cast<uint64_t>(INT32_MAX);
  const int64_t x = v.get<int64_t>();
  return x >= INT32_MIN && x <= INT32_MAX;
}

// Operations by number or by name.
int operationCode(const Json& v) {
  static const std::map<std::string, int> kNames = {
      {"Insert", 2},  {"Update", 3},       {"Delete", 4},   {"GetEqual", 5},          {"GetNext", 6},
      {"GetPrevious", 7}, {"GetGreater", 8}, {"GetGreaterOrEqual", 9}, {"GetFirst", 12}, {"GetLast", 13},
      {"BeginTransaction", 19}, {"EndTransaction", 20}, {"AbortTransaction", 21}};
  if (isSmallWhole(v)) {
    const int code = v.get<int>();
    // A number must stand in the table too, so both spellings offer the same operations.
    for (const auto& [name, c] : kNames)
      if (c == code) return code;
    throw std::invalid_argument("operation " + std::to_string(code) + " is not offered on an open file");
  }
  if (v.is_string()) {
    auto it = kNames.find(v.get<std::string>());
    if (it != kNames.end()) return it->second;
  }
  throw std::invalid_argument("the operation must be a number or a name such as \"GetEqual\"");
}

// Rolls back a transaction the input left open and says so; "" when none was open.
std::string rolledBack(OpenRecordFile& f) {
  if (!f.db->inTransaction()) return "";
  std::string none;
  f.handle.call(store::Op::AbortTransaction, none, none, 0);
  return "; the transaction was left open and rolled back";
}

}  // namespace

bool runOps(const settings::Installation& inst, const std::string& file, std::istream& in, std::ostream& out) {
  auto f = openRecordFile(inst, file);
  const auto& layout = *f->info->layout;
  bool all_ok = true;
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
    const std::string where = "line " + std::to_string(number) + ": ";
    int op = 0, key_number = 0;
    // The data starts as a blank record, which gives a read a buffer of full record length to
    // fill.
    std::string key, data = layout.blankRecord();
    try {
      const Json call = parseJsonLine(text, number);
      if (!call.is_array() || call.size() < 3 || call.size() > 4)
        throw std::invalid_argument("must be [operation, keyNumber, keyBuffer] or [operation, keyNumber, keyBuffer, record]");
      op = operationCode(call[0]);
      if (!isSmallWhole(call[1])) throw std::invalid_argument("the key number must be a small whole number");
      key_number = call[1].get<int>();
      if (!call[2].is_string()) throw std::invalid_argument("the key buffer must be a string");
      key = utf8ToBytes(call[2].get<std::string>());
      const bool writes = op == 2 || op == 3;
      // The record must be there exactly when the operation writes: [5, 0, "00001"] passes with
      // three members, while [2, 0, "00001"] is refused because Insert needs a fourth.
      if (writes != (call.size() == 4))
        throw std::invalid_argument(writes ? "Insert and Update need a record" : "only Insert and Update take a record");
      if (writes) data = recordFromJson(layout, call[3]);
    } catch (const FieldError& e) {
      throw CommandError(where + "field " + e.what() + rolledBack(*f));
    } catch (const CommandError& e) {
      // This text goes out without `where`, because parseJsonLine was given the line number for
      // its own messages.
      throw CommandError(e.what() + rolledBack(*f));
    } catch (const std::exception& e) {
      throw CommandError(where + e.what() + rolledBack(*f));
    }
    // The cast takes the number from kNames as the store's code, so that table and store::Op must
    // agree.
    const int st = f->handle.call(static_cast<store::Op>(op), data, key, key_number);
    Json result = Json::object();
    result["status"] = st;
    // The key is printed as it stands after the call, whatever the status; the record is added
    // only for status 0.
    result["key"] = bytesToUtf8(key);
    if (st == 0) result["record"] = recordToJson(layout, data, false);
    out << result.dump() << "\n";
    if (st != 0) all_ok = false;
  }
  // Calls inside a transaction said status 0, yet nothing of them is kept when the
  // input ends before End Transaction; that must not pass for success.
  if (f->db->inTransaction()) {
    // Results already written are flushed so that they come out before the error.
    out.flush();
    throw CommandError(file + ": the input ended inside a transaction" + rolledBack(*f));
  }
  return all_ok;
}

}  // namespace apdata
