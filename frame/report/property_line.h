#pragma once
// The heading line of one property/company in the reports separated by
// property/company (voucher report, aged trial balance): its code and its title
// from the company list, each without trailing blanks, joined by " - ".

#include <optional>
#include <string>

#include "frame/context.h"

namespace frame {

// Reads the company list (LORNFILE, open as `company_list_file`) by `code`; nothing
// when the list does not hold it, which each report words in its own way.
std::optional<std::string> PropertyCompanyLine(ProgramContext& ctx, int company_list_file, const std::string& code);

}  // namespace frame
