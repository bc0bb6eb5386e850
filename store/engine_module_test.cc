// A module that cannot be loaded is named in the error, with the loader's reason.

#include "store/engine_module.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace store {
namespace {

TEST(EngineModule, AMissingModuleIsNamedWithTheReason) {
  try {
    moduleEntry("ap_no_such_module", "ap_entry", "the test engine");
    FAIL() << "a missing module loaded";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "the test engine cannot be loaded: ap_no_such_module.so: cannot open shared object file: No such file "
              "or directory");
  }
}

}  // namespace
}  // namespace store
