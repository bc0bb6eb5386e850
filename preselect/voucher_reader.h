#pragma once
// Reads the vouchers of a scan through the shared voucher loader, and keeps a
// voucher whose amounts the record cannot hold from ending the program: it comes
// back marked damaged, with the fields that are plain text, so it can be named.

#include <optional>
#include <string>

#include "frame/context.h"
#include "frame/loaders.h"
#include "records/voucher.h"
#include "store/status.h"

namespace preselect {

struct ReadVoucher {
  int status = 0;
  records::Voucher voucher;
  std::optional<std::string> damage;  // what could not be read
  frame::VoucherDamage unreadable;    // the fields the shared loader could not read
  bool settled = false;               // sound and all paid: left undecoded
};

ReadVoucher readVoucher(frame::ProgramContext& ctx, store::Op op, int key_number, std::string& key);
// The same into `r`, its voucher's strings reused: for a walk over every voucher.
void readVoucherInto(frame::ProgramContext& ctx, store::Op op, int key_number, std::string& key, ReadVoucher& r);
// The same for a walk that passes over settled vouchers: a sound voucher all paid
// comes back `settled`, its voucher left as it was, without being decoded.
void readVoucherUnlessSettled(frame::ProgramContext& ctx, store::Op op, int key_number, std::string& key, ReadVoucher& r);

// Marks the voucher just read as selected ("S" in its PayStatus) and writes the
// record back unchanged otherwise, keeping the scan's place in key-1 order.
void markSelected(frame::ProgramContext& ctx);

// The line that names a voucher left out because it could not be judged.
std::string damagedLine(const records::Voucher& v, const std::string& damage);

}  // namespace preselect
