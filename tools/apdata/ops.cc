#include <istream>
#include <map>
#include <ostream>

#include "tools/apdata/commands.h"
#include "tools/apdata/open_file.h"
#include "tools/apdata/record_json.h"

namespace apdata {

namespace {

using Json = nlohmann::ordered_json;

// Operations by number or by name.
int operationCode(const Json& v) {
  static const std::map<std::string, int> kNames = {
      {"Insert", 2},  {"Update", 3},       {"Delete", 4},   {"GetEqual", 5},          {"GetNext", 6},
      {"GetPrevious", 7}, {"GetGreater", 8}, {"GetGreaterOrEqual", 9}, {"GetFirst", 12}, {"GetLast", 13},
      {"BeginTransaction", 19}, {"EndTransaction", 20}, {"AbortTransaction", 21}};
  if (v.is_number_integer()) {
    const int code = v.get<int>();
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
    std::string key, data = layout.blankRecord();
    try {
      const Json call = Json::parse(text);
      if (!call.is_array() || call.size() < 3 || call.size() > 4)
        throw std::invalid_argument("must be [operation, keyNumber, keyBuffer] or [operation, keyNumber, keyBuffer, record]");
      op = operationCode(call[0]);
      if (!call[1].is_number_integer()) throw std::invalid_argument("the key number must be a whole number");
      key_number = call[1].get<int>();
      if (!call[2].is_string()) throw std::invalid_argument("the key buffer must be a string");
      key = utf8ToBytes(call[2].get<std::string>());
      const bool writes = op == 2 || op == 3;
      if (writes != (call.size() == 4))
        throw std::invalid_argument(writes ? "Insert and Update need a record" : "only Insert and Update take a record");
      if (writes) data = recordFromJson(layout, call[3]);
    } catch (const FieldError& e) {
      throw CommandError(where + "field " + e.what());
    } catch (const std::exception& e) {
      throw CommandError(where + e.what());
    }
    const int st = f->handle.call(static_cast<store::Op>(op), data, key, key_number);
    Json result = Json::object();
    result["status"] = st;
    result["key"] = bytesToUtf8(key);
    if (st == 0) result["record"] = recordToJson(layout, data, false);
    out << result.dump() << "\n";
    if (st != 0) all_ok = false;
  }
  return all_ok;
}

}  // namespace apdata
