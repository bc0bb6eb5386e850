#include "tools/apdata/open_file.h"

#include "store/installation_store.h"
#include "tools/apdata/commands.h"

namespace apdata {

std::unique_ptr<OpenRecordFile> openRecordFile(const settings::Installation& inst, const std::string& name) {
  auto f = std::make_unique<OpenRecordFile>();
  f->info = records::findRecordFile(name);
  if (!f->info) throw CommandError(name + ": not a record file of this system");
  const auto dir = inst.directoryOfRecordFile(name);
  int st = 0;
  f->db = store::openStore(inst, dir, false, st);
  if (st == 0) st = f->handle.open(*f->db, name);
  if (st != 0)
    throw CommandError(name + ": cannot open in " + dir.string() + " (status " + std::to_string(st) +
                       (st == store::status::kFileNotFound ? ", file not found; run apdata init" : "") + ")");
  return f;
}

}  // namespace apdata
