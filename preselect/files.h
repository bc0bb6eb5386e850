#pragma once
// The file numbers of the pre-check selection.

namespace preselect {

inline constexpr int kVoucherFileNumber = 1;       // INVOICE, or SFINV in the single fund
inline constexpr int kVendorFileNumber = 2;        // VENDOR
inline constexpr int kDistributionFileNumber = 3;  // SFDISTR (single fund)
inline constexpr int kShareWorkFileNumber = 4;     // SFWORK.TMP, made for partial payments
inline constexpr int kBatchFileNumber = 5;         // the check batch file
inline constexpr int kCompanyListFileNumber = 12;  // LORNFILE (single fund)

}  // namespace preselect
