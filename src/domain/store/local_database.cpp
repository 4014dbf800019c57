#include "domain/store/local_database.h"

#include "domain/providers/collections.h"
#include "domain/store/pending_change_schema.h"

namespace zelvora::store {

std::vector<objectdb::CollectionSchema> localDatabaseSchemas() {
  std::vector<objectdb::CollectionSchema> schemas;
  for (const CollectionEntry& collection : collections()) schemas.push_back(collection.schema());
  // Local changes the backend has not accepted yet.
  schemas.push_back(PendingChangeSchema());
  return schemas;
}

std::unique_ptr<objectdb::ObjectDb> openLocalDatabase(
    const std::filesystem::path& directory,
    std::function<void(std::size_t done, std::size_t total)> onIndexBuild) {
  objectdb::ObjectDb::Options options;
  options.onIndexBuild = std::move(onIndexBuild);
  options.directory = directory;
  options.name = "zelvora";
  options.maxSizeMiB = 10240;
  return objectdb::ObjectDb::open(options, localDatabaseSchemas());
}

}  // namespace zelvora::store
