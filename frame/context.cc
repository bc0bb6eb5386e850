#include "frame/context.h"

namespace frame {

ProgramContext::ProgramContext(const ProgramWording& w, std::string title, const settings::Settings& s,
                               console::Console& c)
    : wording(w), settings(s), installation(s), console(c), record_manager(installation) {
  ScreenTitle = std::move(title);
}

}  // namespace frame
