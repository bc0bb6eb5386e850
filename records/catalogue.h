#pragma once
// Every record file and work file the programs touch: its layout, the file group
// that decides its drive, whether it lives in the system directory, and its keys.
// Keys the programs rely on are fixed; the others are our own choice, written down
// in docs/record-files.md.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "records/fields.h"
#include "store/key_spec.h"

namespace records {

struct RecordFileInfo {
  std::string_view name;
  const Layout* layout;
  int group;         // file group of a company file; -1 for a system file
  bool system_file;  // kept in the system directory, shared by all companies
  std::string_view keys;  // catalogue form: "pos.len[+pos.len..][d];..." (d = duplicates)

  store::FileSpec fileSpec() const;
};

std::span<const RecordFileInfo> recordFiles();
const RecordFileInfo* findRecordFile(std::string_view name);

// The seven names that are always opened from the system directory, whether or not
// this system has a layout for them, and the system files of the catalogue.
bool isSystemFileName(std::string_view name);

// The one-record files (APNAME, APACCTS, NAMEGL): each holds a single record whose
// key is "ONEREC", made blank when the file is created and rewritten whole after.
bool isOneRecordFile(std::string_view name);

// A work file of the company directory, and how its records are laid out: the
// check batch files have a header layout for record 1 and an entry layout after it.
struct WorkFileInfo {
  std::string_view name;
  const Layout* layout;
  const Layout* first_record_layout;  // nullptr when record 1 is like the others
};
std::optional<WorkFileInfo> findWorkFile(std::string_view name);
std::span<const std::string_view> workFileNames();

// The check batch file of a cash account ('1'..'4'), or of a single-fund company.
std::string_view batchFileName(char cash_account, bool single_fund);

}  // namespace records
