#include "frame/context.h"

#include <stdexcept>

namespace frame {

ProgramContext::ProgramContext(const ProgramWording& w, std::string title, const settings::Settings& s,
                               console::Console& c)
    : wording(w), settings(s), installation(s), console(c), record_manager(installation), ScreenTitle(std::move(title)) {}

FileEntry& ProgramContext::file(int n) {
  if (n < 1 || n > kFileNumbers) throw std::out_of_range("file numbers run from 1 to 14");
  return files[static_cast<size_t>(n)];
}

}  // namespace frame
