// The window that shows the indexes built while the local database opens.
#include "presentation/main/index_build_progress.h"

#include <gtest/gtest.h>

#include <QProgressBar>
#include <QWidget>
#include <chrono>
#include <vector>

#include "domain/store/facture_schema.h"
#include "platform/objectdb/collection.h"
#include "platform/objectdb/object_db.h"
#include "support/temp_dir.h"

namespace zelvora {
namespace {

using std::chrono::milliseconds;

objectdb::ObjectDb::Options indexBuildOptions(const test::TempDir& dir) {
  objectdb::ObjectDb::Options o;
  o.directory = dir.path();
  o.name = "zelvora";
  o.maxSizeMiB = 64;
  return o;
}

// A file written without the ordered indexes, holding `count` invoices.
void writeWithoutOrderedIndexes(const test::TempDir& dir, int count) {
  objectdb::CollectionSchema older = FactureSchema();
  older.compositeIndexes.clear();
  auto db = objectdb::ObjectDb::open(indexBuildOptions(dir), {older});
  std::vector<Facture> invoices(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    invoices[static_cast<std::size_t>(i)].structureId = 1 + i % 3;
    invoices[static_cast<std::size_t>(i)].updateAt = DateTime::utc(2024, 1, 1).addSeconds(i);
  }
  db->collection<Facture>().putAll(invoices);
}

TEST(IndexBuildProgress, ShowsTheIndexesAnExistingFileGainsOnlyWhenTheyTakeLong) {
  test::TempDir dir;
  writeWithoutOrderedIndexes(dir, 5000);
  {
    // A build that ends before the delay shows nothing.
    test::TempDir quickDir;
    writeWithoutOrderedIndexes(quickDir, 5000);
    IndexBuildProgress quick(std::chrono::hours(1));
    auto o = indexBuildOptions(quickDir);
    o.onIndexBuild = quick.callback();
    auto db = objectdb::ObjectDb::open(o, {FactureSchema()});
    EXPECT_EQ(quick.window(), nullptr);
  }
  IndexBuildProgress progress(milliseconds(0));
  auto o = indexBuildOptions(dir);
  o.onIndexBuild = progress.callback();
  auto db = objectdb::ObjectDb::open(o, {FactureSchema()});
  ASSERT_NE(progress.window(), nullptr);
  EXPECT_TRUE(progress.window()->isVisible());
  EXPECT_EQ(progress.bar()->maximum(), 5000);
  EXPECT_EQ(progress.bar()->value(), 5000);
  EXPECT_EQ(db->collection<Facture>().count(), 5000u);
  db.reset();

  // Opened again, the file has its indexes: nothing is built, nothing shown.
  IndexBuildProgress again(milliseconds(0));
  o.onIndexBuild = again.callback();
  db = objectdb::ObjectDb::open(o, {FactureSchema()});
  EXPECT_EQ(again.window(), nullptr);
}

}  // namespace
}  // namespace zelvora
