/*
 * Passes one line of text through a file: writing replaces the old content, reading takes the
 * first line.
 */
#include "frame/menu_status.h"

#include <cstdlib>
#include <fstream>

namespace frame {

bool HandStatusToMenu(const std::string& line) {
  const char* file = std::getenv(kMenuStatusVariable);
  if (!file || !*file) return false;
  std::ofstream(file, std::ios::trunc) << line << '\n';
  return true;
}

std::optional<std::string> StatusHandedBack(const std::string& file) {
  std::ifstream in(file);
  std::string line;
  // An unopened file, an empty file and a blank first line all give nullopt.
  if (!in || !std::getline(in, line) || line.empty()) return std::nullopt;
  return line;
}

}  // namespace frame
