/*
 * Steps through a file by key 0 for callers that gather figures ahead of the report, and packs
 * short keys into integers that they can compare and look up.
 */
#include "vouchrpt/read_ahead.h"

#include "frame/call.h"
#include "store/status.h"

namespace vouchrpt {

namespace {
constexpr int kScreen = 2;  // ReportChannel::OutputKind
}  // namespace

bool MayReadAhead(frame::ProgramContext& ctx) {
  return ctx.record_manager.snapshotReads() && ctx.report.OutputKind != kScreen;
}

bool WalkKeyRange(frame::ProgramContext& ctx, int file_number, const records::Field& key_field, std::string from,
                  std::string_view to, const std::function<bool(const std::string& record)>& take) {
  const std::string& record = ctx.file(file_number).RecordBuffer;
  // The store calls work on this by-value copy, so the caller's start of range stays untouched.
  std::string& key = from;
  int st = frame::TryRecordManager(ctx, store::Op::GetGreaterOrEqual, file_number, key, 0).code();
  for (; st == store::status::kOk; st = frame::TryRecordManager(ctx, store::Op::GetNext, file_number, key, 0).code()) {
    if (records::getText(record, key_field) > to) return true;
    if (!take(record)) return false;
  }
  return EndOfWalk(st);
}

bool EndOfWalk(int status) { return status == store::status::kEndOfFile || status == store::status::kKeyNotFound; }

// The first byte lands highest, which keeps the byte order: "AB" gives 0x4142, below "B0" at
// 0x4230.
std::optional<uint64_t> PackedKey(std::string_view text, size_t width) {
  if (text.size() != width || width > 8) return std::nullopt;
  uint64_t v = 0;
  for (const char c : text) v = v << 8 | static_cast<unsigned char>(c);
  return v;
}

}  // namespace vouchrpt
