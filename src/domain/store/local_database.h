#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "platform/objectdb/object_db.h"

namespace zelvora::store {

// Every collection of the local database, in the order it is opened with,
// and the pending local changes of the synchronisation.
std::vector<objectdb::CollectionSchema> localDatabaseSchemas();

// The local database's file in the directory.
std::filesystem::path localDatabaseFile(const std::filesystem::path& directory);

// Opens (creating it when needed) the local database in the directory: the
// instance "zelvora" with every collection and a size limit of 10240 MiB;
// onIndexBuild is told the progress of indexes built meanwhile.
std::unique_ptr<objectdb::ObjectDb> openLocalDatabase(
    const std::filesystem::path& directory,
    std::function<void(std::size_t done, std::size_t total)> onIndexBuild = {});

}  // namespace zelvora::store
