#pragma once
// The check register's dialogue: the cash account (not in the single-fund form),
// the period's beginning and ending dates, the report destination; then the
// register, and back to the start when the operator quits it or asks for a new one.

#include "frame/context.h"

namespace paylog {

inline constexpr const char* kTitle = " A/P Check Register ";

void runCheckRegister(frame::ProgramContext& ctx);

}  // namespace paylog
