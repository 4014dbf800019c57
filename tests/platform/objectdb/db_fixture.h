#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "item_records.h"
#include "platform/objectdb/object_db.h"

namespace zelvora::objectdb::test {

// A directory removed at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "objectdb-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A database of Item records in a fresh directory.
class DbTest : public ::testing::Test {
 protected:
  std::unique_ptr<ObjectDb> open(std::vector<CollectionSchema> schemas) {
    ObjectDb::Options o;
    o.directory = dir_.path();
    o.name = "test";
    o.maxSizeMiB = 256;
    return ObjectDb::open(o, std::move(schemas));
  }
  std::unique_ptr<ObjectDb> open(const ItemSchemaOptions& options = {}) {
    return open(std::vector<CollectionSchema>{itemSchema(options)});
  }

  TempDir dir_;
};

}  // namespace zelvora::objectdb::test
