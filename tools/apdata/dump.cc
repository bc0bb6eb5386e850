#include <ostream>

#include "records/catalogue.h"
#include "store/work_file.h"
#include "tools/apdata/commands.h"
#include "tools/apdata/open_file.h"
#include "tools/apdata/record_json.h"

namespace apdata {

namespace {

void dumpWorkFile(const settings::Installation& inst, const records::WorkFileInfo& info, bool hex,
                  std::ostream& out) {
  const auto path = inst.workFileDirectory() / std::string(info.name);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) throw CommandError(std::string(info.name) + ": no such work file in " + inst.workFileDirectory().string());
  store::WorkFile f;
  try {
    f = store::WorkFile::open(path, info.layout->length);
  } catch (const std::system_error& e) {
    throw CommandError(e.what());
  }
  for (long n = 1;; ++n) {
    auto record = f.read(n);
    if (!record) break;
    const records::Layout& layout = (n == 1 && info.first_record_layout) ? *info.first_record_layout : *info.layout;
    out << recordToJson(layout, *record, hex).dump() << "\n";
  }
}

}  // namespace

void runDump(const settings::Installation& inst, const std::string& file, int key_number, bool hex,
             std::ostream& out) {
  if (auto work = records::findWorkFile(file)) {
    if (key_number != 0) throw CommandError(file + ": a work file has no keys; --key does not apply");
    dumpWorkFile(inst, *work, hex, out);
    return;
  }
  auto f = openRecordFile(inst, file);
  const auto& layout = *f->info->layout;
  if (key_number < 0 || key_number >= static_cast<int>(f->handle.spec()->keys.size()))
    throw CommandError(file + ": has no key " + std::to_string(key_number) + " (status 6)");
  std::string data(static_cast<size_t>(layout.length), ' '), key;
  int st = f->handle.call(store::Op::GetFirst, data, key, key_number);
  for (; st == 0; st = f->handle.call(store::Op::GetNext, data, key, key_number))
    out << recordToJson(layout, data, hex).dump() << "\n";
  if (st != store::status::kEndOfFile)
    throw CommandError(file + ": the dump stopped with status " + std::to_string(st));
}

}  // namespace apdata
