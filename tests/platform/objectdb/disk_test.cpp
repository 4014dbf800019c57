// The database on a disk that is full or read-only: errors of their own kind, never a crash.
#include "db_fixture.h"
#include "platform/objectdb/disk_error.h"
#include "support/scratch_disk.h"

namespace zelvora::objectdb::test {
namespace {

using zelvora::test::ScratchDisk;

std::unique_ptr<ObjectDb> openIn(const std::filesystem::path& dir) {
  ObjectDb::Options o;
  o.directory = dir;
  o.name = "test";
  o.maxSizeMiB = 64;
  return ObjectDb::open(o, {itemSchema()});
}

TEST(DiskTest, OpeningOnAFullDiskIsADiskFullError) {
  ScratchDisk disk(256 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  disk.fill();
  EXPECT_THROW(openIn(disk.path() / "data"), DiskFullError);
}

TEST(DiskTest, AReadOnlyFolderIsAReadOnlyError) {
  ScratchDisk disk(1 << 20);
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  openIn(disk.path() / "existing")->close();
  ASSERT_TRUE(disk.makeReadOnly());
  for (const char* folder : {"existing", "new"}) {
    EXPECT_THROW(openIn(disk.path() / folder), ReadOnlyError) << folder;
  }
}

TEST(DiskTest, TheFirstCommitOnAFullDiskReportsAFullDisk) {
  // Depending on where the disk fills up, LMDB sees the last write fail or cut short.
  for (const std::size_t labelSize : {1000, 5000, 20000, 50000}) {
    SCOPED_TRACE(labelSize);
    ScratchDisk disk(1 << 20);
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
    auto db = openIn(disk.path());
    auto items = db->collection<Item>();
    std::size_t stored = 0;
    try {
      for (int i = 1; i <= 2000; ++i) {
        Item item = makeItem(i, 1, std::string(labelSize, 'x'));
        items.put(item);
        ++stored;
      }
      ADD_FAILURE() << "a disk of 1 MiB held it all";
    } catch (const DiskFullError& error) {
      EXPECT_EQ(std::string(error.what()).rfind("The disk is full: ", 0), 0u) << error.what();
    }
    EXPECT_GT(stored, 0u);
    EXPECT_EQ(items.count(), stored);
  }
}

}  // namespace
}  // namespace zelvora::objectdb::test
