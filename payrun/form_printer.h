#pragma once
// The check form printed on the report channel.

#include "frame/report/channel.h"
#include "payrun/check_form.h"

namespace payrun {

class ChannelFormPrinter : public FormPrinter {
 public:
  explicit ChannelFormPrinter(frame::ProgramContext& ctx) : ctx_(ctx) {}
  void at(int column, std::string_view text) override { frame::PrintFromColumn(ctx_, column, text); }
  void endLine() override { frame::PrintLine(ctx_); }

 private:
  frame::ProgramContext& ctx_;
};

}  // namespace payrun
