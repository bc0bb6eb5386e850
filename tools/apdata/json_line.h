#pragma once
// One input line of `load` or `ops` read as JSON. A line that is not JSON is
// refused in one readable line: its number, the field being read when the text
// went wrong, and the parser's problem with any echoed text cut short, so that an
// unterminated 10 MB string never comes back as a 10 MB message.

#include <nlohmann/json.hpp>

#include <string>

namespace apdata {

// Throws CommandError("line N: field F: problem") for a line that is not JSON.
nlohmann::ordered_json parseJsonLine(const std::string& text, int line_number);

}  // namespace apdata
