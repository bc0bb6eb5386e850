#pragma once
// Opening one record file of the installation for the data tool.

#include <memory>
#include <string>

#include "records/catalogue.h"
#include "settings/installation.h"
#include "store/handle.h"

namespace apdata {

struct OpenRecordFile {
  const records::RecordFileInfo* info = nullptr;
  std::unique_ptr<store::Database> db;
  store::Handle handle;
};

// Opens `name` or throws CommandError naming the file and the status.
std::unique_ptr<OpenRecordFile> openRecordFile(const settings::Installation& inst, const std::string& name);

}  // namespace apdata
