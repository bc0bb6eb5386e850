#pragma once
// The check form printed on the report channel.

#include "frame/report/channel.h"
#include "payrun/check_form.h"

namespace payrun {

class ChannelFormPrinter : public FormPrinter {
 public:
  explicit ChannelFormPrinter(frame::ReportChannel& out) : out_(out) {}
  void at(int column, std::string_view text) override { frame::PrintFromColumn(out_, column, text); }
  void endLine() override { frame::PrintLine(out_); }

 private:
  frame::ReportChannel& out_;
};

}  // namespace payrun
