/*
 * A fixed time is returned exactly as the settings give it; otherwise the local time is padded to
 * two digits, so 9:05:03 gives 09:05:03.
 */
#include "frame/time_of_day.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace frame {

std::string TimeOfDay(const ProgramContext& ctx) {
  if (ctx.settings.time) return *ctx.settings.time;
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return buffer;
}

}  // namespace frame
