/*
 * Spools voucher records into one temporary file per later cash account and reads them back in
 * order. A pass calls start, then hold for its records, then passEnded; standForAPass is false
 * until then. One failed write gives up the records of the whole pass.
 */
#include "paylog/held_vouchers.h"

#include <cerrno>
#include <system_error>

namespace paylog {

namespace {
constexpr size_t kBuffer = 64 * 1024;
}  // namespace

void HeldVouchers::start() {
  for (auto& f : files_) f.reset();
  complete_ = false;
  holding_ = manager_.snapshotReads();
  // Taken before the pass reads anything: a release in mid-pass makes the count differ, so
  // standForAPass refuses the records.
  snapshot_ = manager_.snapshotsReleased();
}

void HeldVouchers::hold(char account, std::string_view record) {
  if (!holding_ || account < '2' || account > '4') return;
  auto& file = files_[account - '2'];
  if (!file) {
    // An unnamed file that goes when it is closed, or with the process.
    file.reset(std::tmpfile());
    if (file) std::setvbuf(file.get(), nullptr, _IOFBF, kBuffer);
  }
  // The length goes first so that replay can tell where a record ends, even an empty one:
  // "third-1" becomes 4 bytes holding 7, then its 7 bytes.
  const auto length = static_cast<uint32_t>(record.size());
  if (!file || std::fwrite(&length, sizeof length, 1, file.get()) != 1 ||
      std::fwrite(record.data(), 1, record.size(), file.get()) != record.size()) {
    // No room for them: the later accounts read the checks again.
    holding_ = false;
    for (auto& f : files_) f.reset();
  }
}

void HeldVouchers::passEnded() {
  // A buffered write can fail as late as this, so the flush must succeed before the pass counts as
  // complete.
  for (auto& f : files_)
    if (f && std::fflush(f.get()) != 0) holding_ = false;
  complete_ = holding_;
}

bool HeldVouchers::standForAPass() const {
  return complete_ && manager_.snapshotReads() && manager_.snapshotsReleased() == snapshot_;
}

void HeldVouchers::replay(char account, const std::function<void(const std::string&)>& each) {
  std::FILE* f = files_[account - '2'].get();
  if (!f) return;  // none of its checks was met
  if (std::fseek(f, 0, SEEK_SET) != 0) throw std::system_error(errno, std::generic_category(), "cannot read back the held vouchers");
  std::string record;
  for (uint32_t length = 0; std::fread(&length, sizeof length, 1, f) == 1;) {
    record.resize(length);
    if (std::fread(record.data(), 1, length, f) != length) break;
    each(record);
  }
  if (std::ferror(f) || !std::feof(f)) throw std::system_error(EIO, std::generic_category(), "cannot read back the held vouchers");
}

}  // namespace paylog
