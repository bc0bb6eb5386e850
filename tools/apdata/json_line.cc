#include "tools/apdata/json_line.h"

#include "tools/apdata/commands.h"
#include "tools/apdata/record_json.h"

namespace apdata {

namespace {

using Json = nlohmann::ordered_json;

// The parser's text without its exception tag and its "line 1" (an input line is
// one JSON text), the quoted token at its end cut short.
std::string parserProblem(const Json::exception& e) {
  std::string text = e.what();
  if (text.rfind("[json.exception.", 0) == 0) text.erase(0, text.find("] ") + 2);
  if (text.rfind("parse error at line 1, ", 0) == 0) text.erase(0, 23);
  const size_t quote = text.find('\'');
  if (quote != std::string::npos && text.size() > quote + 1 && text.back() == '\'')
    text = text.substr(0, quote + 1) + cutForMessage(std::string_view(text).substr(quote + 1, text.size() - quote - 2)) + "'";
  return cutForMessage(text, 200);
}

}  // namespace

Json parseJsonLine(const std::string& text, int line_number) {
  // The name of the field whose value was being read, kept as the parser goes.
  std::string field;
  auto track = [&field](int, Json::parse_event_t event, Json& parsed) {
    if (event == Json::parse_event_t::key) field = parsed.get<std::string>();
    return true;
  };
  try {
    return Json::parse(text, track);
  } catch (const Json::exception& e) {
    std::string message = "line " + std::to_string(line_number) + ": ";
    if (!field.empty()) message += "field " + cutForMessage(field) + ": ";
    // 406: a number beyond the range of a double, such as 1e400.
    if (e.id == 406) {
      const std::string problem = parserProblem(e);
      const size_t quote = problem.find('\'');
      throw CommandError(message + "the number " + (quote == std::string::npos ? "" : problem.substr(quote) + " ") +
                         "is too large");
    }
    throw CommandError(message + "not valid JSON: " + parserProblem(e));
  }
}

}  // namespace apdata
