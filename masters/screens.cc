/*
 * Turns the screen number of the settings into a title and then into the screen to run. The title
 * lookup comes first and doubles as the test of the number, so nothing is shown for one it does
 * not know.
 */
#include "masters/screens.h"

#include "frame/message.h"
#include "masters/setup_screens.h"
#include "masters/vendor_screen.h"

namespace masters {

std::optional<std::string> storedTitle(int screen) {
  switch (screen) {
    case 1: return kVendorTitle;
    case 2: return " Invoice Payment Selection ";
    case 3: return " Expense Account Information ";
    case 4: return kAccountSetupTitle;
    case 5: return kCompanyTitle;
    default: return std::nullopt;
  }
}

void runMasters(frame::ProgramContext& ctx) {
  const int screen = ctx.settings.masters_screen;
  const auto title = storedTitle(screen);
  if (!title) return;
  ctx.ScreenTitle = " " + *title + " ";
  switch (screen) {
    case 1: return runVendorScreen(ctx);
    case 4: return runAccountSetupScreen(ctx);
    case 5: return runCompanyScreen(ctx);
    // Reached by screens 2 and 3, which have a title but no form; the pause leaves time to read
    // the message.
    default:
      frame::ShowMessage(ctx, {.text = "This screen is not available here.", .centre = true, .title = true});
      ctx.console.pause(3000);
      return;
  }
}

}  // namespace masters
