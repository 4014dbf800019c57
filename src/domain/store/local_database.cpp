/*
 * Gathers the schema of each registered collection, adds the pending-change one, and opens the
 * object database with that list. The file path and the instance name both derive from
 * kInstanceName, so they change together.
 */
#include "domain/store/local_database.h"

#include "domain/providers/collections.h"
#include "domain/store/pending_change_schema.h"

#include <string>

namespace zelvora::store {

std::vector<objectdb::CollectionSchema> localDatabaseSchemas() {
  std::vector<objectdb::CollectionSchema> schemas;
  for (const CollectionEntry& collection : collections()) schemas.push_back(collection.schema());
  // Local changes the backend has not accepted yet.
  schemas.push_back(PendingChangeSchema());
  return schemas;
}

namespace {
constexpr char kInstanceName[] = "zelvora";
}  // namespace

std::filesystem::path localDatabaseFile(const std::filesystem::path& directory) {
  // Only joins the path and touches no disk: the directory "data" gives data/zelvora.mdb.
  return directory / (std::string(kInstanceName) + ".mdb");
}

std::unique_ptr<objectdb::ObjectDb> openLocalDatabase(
    const std::filesystem::path& directory,
    std::function<void(std::size_t done, std::size_t total)> onIndexBuild) {
  objectdb::ObjectDb::Options options;
  options.onIndexBuild = std::move(onIndexBuild);
  options.directory = directory;
  options.name = kInstanceName;
  // An upper bound in MiB: 10240 / 1024 = 10 GiB.
  options.maxSizeMiB = 10240;
  return objectdb::ObjectDb::open(options, localDatabaseSchemas());
}

}  // namespace zelvora::store
