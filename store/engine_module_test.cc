// A module that cannot be loaded is named in the error, where it was looked for
// (the modules' folder beside this program's), with the loader's reason.

#include "store/engine_module.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace store {
namespace {

TEST(EngineModule, AMissingModuleIsNamedWithTheReason) {
  try {
    moduleEntry("ap_no_such_module", "ap_entry", "the test engine");
    FAIL() << "a missing module loaded";
  } catch (const std::runtime_error& e) {
    const auto folder = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
    EXPECT_EQ(std::string(e.what()), "the test engine cannot be loaded: " + folder.string() +
                                         "/lib/accounts-payable/ap_no_such_module.so: cannot open shared object "
                                         "file: No such file or directory");
  }
}

}  // namespace
}  // namespace store
