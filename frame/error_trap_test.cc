#include "frame/error_trap.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <system_error>

#include "frame/exit_status.h"
#include "frame/frame_fixture.h"

namespace frame {
namespace {

using testing::centred;
using testing::FrameFixture;

// Too many files open is the configuration class, whatever raised it; each program
// form words it its own way, and the program ends with status 1.
TEST(ErrorTrap, TooManyFilesShowsTheConfigurationScreen) {
  struct Row {
    const ProgramWording* wording;
    std::vector<std::pair<int, std::string>> rows;
  };
  const Row rows[] = {
      {&kStandardWording,
       {{13, centred("Config.sys file is not in system root directory.")},
        {14, centred("Follow implementation guide to create it and reboot your system.")},
        {16, centred("Press ENTER to return to DOS", 1) + "  ."}}},
      {&kPayrunWording,
       {{13, centred("Config.sys file is not in system root directory.")},
        {16, centred("Press <ENTER> to return to DOS", 1) + "  ."}}},
      {&kGlpostWording,
       {{18, centred("Property/Company ACME")}, {20, centred("Config.sys file is not in system root directory.")}}},
  };
  for (const Row& r : rows) {
    FrameFixture f("ACME", "", *r.wording);
    const int code = f.run("<Enter>", [](ProgramContext&) {
      throw std::system_error(EMFILE, std::generic_category(), "open");
    });
    EXPECT_EQ(code, kExitFatal);
    EXPECT_EQ(f.console().keysRead(), 1u);
    for (const auto& [row, text] : r.rows) EXPECT_EQ(f.row(row), text) << "row " << row;
  }
}

}  // namespace
}  // namespace frame
