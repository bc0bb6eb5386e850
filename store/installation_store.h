#pragma once
// Where the installation keeps the store of one of its directories: the engine and
// connection of its [store] settings, and the directory named as the programs name
// it (its DOS path), so that every workstation naming the same directory reaches
// the same record files on a server, wherever its drives lie on its own disk.

#include <filesystem>
#include <memory>

#include "settings/installation.h"
#include "store/database.h"
#include "store/work_file.h"

namespace store {

// The store of host folder `directory` of `installation`. A folder that lies under
// none of the installation's drives is named by its host path.
Location storeLocation(const settings::Installation& installation, const std::filesystem::path& directory);

// The work file at host path `path`, kept where the store of its folder is.
WorkFilePlace workFilePlace(const settings::Installation& installation, const std::filesystem::path& path);
// The work file `name` of the installation's work-file directory.
WorkFilePlace workFilePlace(const settings::Installation& installation, const std::string& name);

// Opens it (see Database::open).
std::unique_ptr<Database> openStore(const settings::Installation& installation, const std::filesystem::path& directory,
                                    bool create, int& result);

}  // namespace store
