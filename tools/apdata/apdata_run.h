#pragma once
// How the data tool's tests run apdata: the built program on an installation's
// settings, with standard input given and any further environment (a fault plan).

#include <map>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace apdatatest {

inline testsupport::ProcessResult apdata(const testsupport::Installation& inst, std::vector<std::string> args,
                                         const std::string& input = "",
                                         const std::map<std::string, std::string>& extra_env = {}) {
  args.insert(args.begin(), APDATA_PATH);
  auto env = inst.env();
  env.insert(extra_env.begin(), extra_env.end());
  return testsupport::runProcess(args, input, env);
}

}  // namespace apdatatest
