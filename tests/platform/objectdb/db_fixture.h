/*
 * Both open() overloads end in the same directory and name, so a later call in one test reaches
 * the files an earlier one left.
 */
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "item_records.h"
#include "platform/objectdb/object_db.h"
#include "support/temp_dir.h"

namespace zelvora::objectdb::test {

using zelvora::test::TempDir;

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

  // A fixture member, so it outlives the databases that test bodies hold in local variables.
  TempDir dir_;
};

}  // namespace zelvora::objectdb::test
