/*
 * Takes the folder from Linux's /proc/self/exe link, without throwing when it cannot be read.
 */
#include "frame/program_folder.h"

namespace frame {

std::filesystem::path ProgramFolder() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : self.parent_path();
}

}  // namespace frame
