/*
 * Opens the store with the application's own schemas in a folder the caller chooses, so benchmarks
 * can keep their data apart.
 */
#pragma once

// The application's local store (every collection) in a benchmark's folder.

#include <cstddef>
#include <filesystem>
#include <memory>

#include "domain/store/local_database.h"
#include "platform/objectdb/object_db.h"

namespace zelvora::bench {

inline std::shared_ptr<objectdb::ObjectDb> openLocalStore(const std::filesystem::path& directory,
                                                          std::size_t maxSizeMiB = 1024) {
  objectdb::ObjectDb::Options o;
  o.directory = directory;
  o.name = "zelvora";
  o.maxSizeMiB = maxSizeMiB;
  // The shared pointer takes over what open returns, so the store lives until its last holder lets
  // go.
  return std::shared_ptr<objectdb::ObjectDb>(
      objectdb::ObjectDb::open(o, store::localDatabaseSchemas()));
}

}  // namespace zelvora::bench
