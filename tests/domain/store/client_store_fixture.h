#pragma once

// A store of a few hundred clients of one structure in a folder of its own, changed under the
// database's feet by the damage tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "domain/store/client_schema.h"
#include "domain/store/local_database.h"
#include "platform/objectdb/object_db.h"
#include "support/temp_dir.h"

namespace zelvora::test {

class ClientStoreFixture : public ::testing::Test {
 protected:
  static constexpr int kClients = 300;
  static constexpr std::int64_t kStructure = 10;

  // A fresh store of kClients clients (ids 1 to kClients, the last changed last) in `folder`.
  void fill(const std::string& folder) {
    directory = dir.path() / folder;
    open();
    std::vector<Client> all;
    for (int i = 1; i <= kClients; ++i) {
      all.push_back({.id = i,
                     .structureId = kStructure,
                     .nomComplet = "client " + std::to_string(i),
                     .email = "c" + std::to_string(i) + "@example.com",
                     .updateAt = DateTime::utc(2024, 1, 1).addSeconds(i)});
    }
    db->collection<Client>().putAll(all);
  }
  // Opens the store again; opened() follows.
  void open() {
    db.reset();
    objectdb::ObjectDb::Options o;
    o.directory = directory;
    o.name = "zelvora";
    o.maxSizeMiB = 64;
    db = objectdb::ObjectDb::open(o, store::localDatabaseSchemas());
    opened();
  }
  virtual void opened() {}
  std::filesystem::path file() const { return directory / "zelvora.mdb"; }
  // The clients page's query.
  ClientQuery listQuery() {
    return clients(*db).deleteAtIsNull().structureIdEqualTo(kStructure).sortByUpdateAtDesc();
  }
  // Its rows, read from the open store.
  ListRows<Client> listRows() {
    return listQuery().findRows(
        std::shared_ptr<objectdb::ObjectDb>(db.get(), [](objectdb::ObjectDb*) {}));
  }

  TempDir dir;
  std::filesystem::path directory;
  std::unique_ptr<objectdb::ObjectDb> db;
};

}  // namespace zelvora::test
