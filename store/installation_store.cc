/*
 * Builds the Location of a directory's store from the engine and connection settings, the host
 * folder and its DOS path. Work files and openStore both go through storeLocation, so the same
 * folder gets the same name by either way.
 */
#include "store/installation_store.h"

#include <cctype>

namespace store {

namespace {

// The DOS path of a host folder, by the drive whose folder holds it most closely;
// the drive letter decides between drives that share a folder, so every program
// names it alike.
std::string dosPath(const settings::Settings& s, const std::filesystem::path& directory) {
  // With C on /srv and D on /srv/data, /srv/data/ap lies under both; D's root has three parts
  // against two, so the result is D:\AP.
  const std::filesystem::path dir = directory.lexically_normal();
  std::string best;
  size_t best_depth = 0;
  for (const auto& [drive, root] : s.drives) {
    const std::filesystem::path rel = dir.lexically_relative(root.lexically_normal());
    // An empty result means the paths cannot be related, and a leading ".." that the folder lies
    // outside this drive.
    if (rel.empty() || *rel.begin() == "..") continue;
    const size_t depth = static_cast<size_t>(std::distance(root.lexically_normal().begin(), root.lexically_normal().end()));
    // On equal depth the drive met first stays.
    if (!best.empty() && depth <= best_depth) continue;
    std::string path = std::string(1, drive) + ":";
    for (const auto& part : rel) {
      if (part == ".") continue;
      std::string name = part.string();
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      path += "\\" + name;
    }
    // The folder is the drive's root itself, which is written "D:\" and not "D:".
    if (path.size() == 2) path += "\\";
    best = path;
    best_depth = depth;
  }
  return best.empty() ? dir.string() : best;
}

}  // namespace

Location storeLocation(const settings::Installation& installation, const std::filesystem::path& directory) {
  const settings::Settings& s = installation.settings();
  return Location{s.store.engine, s.store.conninfo, directory, dosPath(s, directory)};
}

WorkFilePlace workFilePlace(const settings::Installation& installation, const std::filesystem::path& path) {
  return WorkFilePlace(storeLocation(installation, path.parent_path()), path.filename().string());
}

WorkFilePlace workFilePlace(const settings::Installation& installation, const std::string& name) {
  return workFilePlace(installation, installation.workFileDirectory() / name);
}

std::unique_ptr<Database> openStore(const settings::Installation& installation, const std::filesystem::path& directory,
                                    bool create, int& result) {
  return Database::open(storeLocation(installation, directory), create, result);
}

}  // namespace store
