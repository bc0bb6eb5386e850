/*
 * Looks up one company by code and formats its heading line from the record the read leaves in the
 * file's buffer.
 */
#include "frame/report/property_line.h"

#include "frame/call.h"
#include "frame/dates.h"
#include "records/company_layouts.h"

namespace frame {

std::optional<std::string> PropertyCompanyLine(ProgramContext& ctx, int company_list_file, const std::string& code) {
  // The call takes its key by reference and can write to it, so it gets a copy.
  std::string key = code;
  if (!CallRecordManager(ctx, store::Op::GetEqual, company_list_file, key, 0).ok()) return std::nullopt;
  const std::string& record = ctx.file(company_list_file).RecordBuffer;
  using records::kCompanyListLayout;
  return TrimRight(std::string(records::getText(record, kCompanyListLayout.field("CompanyCode")))) + " - " +
         TrimRight(std::string(records::getText(record, kCompanyListLayout.field("CompanyTitle"))));
}

}  // namespace frame
