/*
 * Builds the payee printed on a check from the vendor's record; any lookup status other than kOk
 * yields the missing-vendor payee instead.
 */
#include "payrun/payee.h"

#include "frame/call.h"
#include "frame/loaders.h"
#include "payrun/files.h"

namespace payrun {

Payee readPayee(frame::ProgramContext& ctx, const std::string& vendor_key) {
  std::string key = vendor_key;
  if (frame::CallRecordManager(ctx, store::Op::GetEqual, files::kVendors, key, 0) != store::status::kOk)
    return missingVendor(vendor_key);
  const frame::VendorValues v = frame::LoadVendor(ctx.file(files::kVendors).RecordBuffer);
  // Resizing pads short lines and cuts longer ones to 25 characters.
  auto fit = [](std::string s) {
    s.resize(25, ' ');
    return s;
  };
  return {vendor_key, fit(v.VendorPrintName), fit(v.VendorAddress1), fit(v.VendorAddress2), v.VendorCityOnly,
          v.VendorStateOnly, v.CheckZip};
}

}  // namespace payrun
