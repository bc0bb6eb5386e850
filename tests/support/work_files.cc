/*
 * Gives tests the raw bytes of a work file and lets them plant one. Each call first resolves the
 * name to a place through the installation's settings file, so that file must be readable at the
 * time. Record lengths come from the catalogue when it knows the name.
 */
#include "tests/support/work_files.h"

#include <filesystem>
#include <vector>

#include "records/catalogue.h"
#include "settings/installation.h"
#include "settings/settings.h"
#include "store/installation_store.h"

namespace testsupport {

namespace {

store::WorkFilePlace placeOf(const Installation& inst, const std::string& name) {
  // The settings are read again on each call, so a settings file rewritten by a test takes effect
  // at once.
  const settings::Settings s = settings::readSettings(inst.settingsFile());
  return store::workFilePlace(settings::Installation(s), name);
}

}  // namespace

bool workFileExists(const Installation& inst, const std::string& name) {
  return store::WorkFile::exists(placeOf(inst, name));
}

std::string workFileBytes(const Installation& inst, const std::string& name) {
  const store::WorkFilePlace place = placeOf(inst, name);
  if (!store::WorkFile::exists(place)) return "";
  const auto info = records::findWorkFile(name);
  // A name the catalogue does not know is read in records of one byte, which still joins up to the
  // same bytes.
  const store::WorkFile f = store::WorkFile::open(place, info ? info->layout->length : 1);
  std::string bytes;
  // Records are numbered from 1, and the first read that gives none ends the loop.
  for (long n = 1; auto record = f.read(n); ++n) bytes += *record;
  return bytes;
}

void putWorkFile(const Installation& inst, const std::string& name, const std::string& bytes) {
  const auto info = records::findWorkFile(name);
  // For an unknown name all the bytes form one record. Empty bytes give no records, and the loop
  // below is then not entered even with a length of 0.
  const size_t length = info ? static_cast<size_t>(info->layout->length) : bytes.size();
  std::vector<std::string> records;
  for (size_t at = 0; at < bytes.size(); at += length) records.push_back(bytes.substr(at, length));
  store::WorkFile::replaceWhole(placeOf(inst, name), static_cast<int>(length), records);
}

bool replacementLeftBeside(const Installation& inst, const std::string& name) {
  return std::filesystem::exists(store::WorkFile::pendingPath(placeOf(inst, name).hostPath()));
}

}  // namespace testsupport
