// Compacting: nothing removed stays readable in the file, the open collections
// keep working, and the files are the user's alone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>

#include "db_fixture.h"
#include "platform/objectdb/object_db_error.h"

namespace zelvora::objectdb::test {
namespace {

// Looks at the database file from outside, through its raw bytes and permission bits, since
// queries would not show what freed pages still hold. The first test stores and clears labels,
// then searches the file for them before and after compact(). The second calls compact() while a
// read transaction is open and again once it has ended; the third compares modes around it.
std::string fileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

unsigned modeOf(const std::filesystem::path& path) {
  struct stat st {};
  // A failed stat gives 0, which matches none of the modes expected below, so a missing path fails
  // the test.
  if (::stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

TEST_F(DbTest, CompactingLeavesNoRemovedRecordInTheFile) {
  auto db = open();
  auto coll = db->collection<Item>();
  std::vector<Item> items;
  for (int i = 1; i <= 300; ++i) items.push_back(makeItem(i, 7, "Awa Ndiaye client " + std::to_string(i)));
  coll.putAll(items);
  Item kept = makeItem(1000, 7, "Kept label");
  // Clearing and putting share one transaction, so record 1000 is the only object left once it
  // commits.
  db->write([&](WriteTxn& txn) {
    db->clearAll(txn);
    coll.put(txn, kept);
  });
  // Freed pages still hold the cleared records.
  ASSERT_NE(fileBytes(db->filePath()).find("Awa Ndiaye"), std::string::npos);

  db->compact();
  const std::string bytes = fileBytes(db->filePath());
  EXPECT_EQ(bytes.find("Awa Ndiaye"), std::string::npos);
  EXPECT_NE(bytes.find("Kept label"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(db->filePath().string() + ".compact"));

  // The handle taken before goes on: reads, index queries, writes, next ids.
  EXPECT_EQ(coll.count(), 1u);
  EXPECT_EQ(coll.get(1000)->label, "Kept label");
  EXPECT_EQ(coll.query().indexEqualTo("structureId", 7).count(), 1u);
  Item next = makeItem(kAutoIncrement, 7, "after");
  // The highest id stored is 1000, so the automatic one is 1001, and structureId 7 then counts two
  // objects.
  EXPECT_EQ(coll.put(next), 1001);
  EXPECT_EQ(coll.query().indexEqualTo("structureId", 7).count(), 2u);
  // The first handle is let go before the same file is opened again.
  db.reset();
  EXPECT_EQ(open()->collection<Item>().count(), 2u);
}

TEST_F(DbTest, CompactingNeedsEveryTransactionEnded) {
  auto db = open();
  Item it = makeItem(1, 1, "x");
  db->collection<Item>().put(it);
  {
    // The inner scope ends txn before the second compact().
    ReadTxn txn = db->beginRead();
    EXPECT_THROW(db->compact(), ObjectDbError);
  }
  db->compact();
  EXPECT_EQ(db->collection<Item>().count(), 1u);
}

TEST_F(DbTest, FoldersAndFilesAreTheUsersAlone) {
  ObjectDb::Options o;
  o.directory = dir_.path() / "data" / "app";
  o.name = "private";
  auto db = ObjectDb::open(o, {itemSchema()});
  EXPECT_EQ(modeOf(dir_.path() / "data"), 0700u);
  EXPECT_EQ(modeOf(o.directory), 0700u);
  EXPECT_EQ(modeOf(db->filePath()), 0600u);
  EXPECT_EQ(modeOf(db->filePath().string() + "-lock"), 0600u);
  db->compact();
  EXPECT_EQ(modeOf(db->filePath()), 0600u);
}

}  // namespace
}  // namespace zelvora::objectdb::test
