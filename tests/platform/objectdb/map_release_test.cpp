// A pass over a whole file lets the process's mapped pages of it go as it reads: the resident
// set shrinks, and bytes read through a pointer taken before stay the same.
#include <gtest/gtest.h>
#include <lmdb.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/objectdb/lmdb_support.h"
#include "support/temp_dir.h"

namespace zelvora::objectdb {
namespace {

// Takes the resident file-backed memory from the RssFile line, which is in kB, and gives it in
// MiB: 20480 kB gives 20. Without such a line the result is 0.
double rssFileMiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("RssFile:", 0) == 0) return std::stod(line.substr(8)) / 1024.0;
  }
  return 0;
}

TEST(MapReleaseTest, APassLetsTheFilesPagesGoAndKeepsItsBytes) {
  zelvora::test::TempDir dir;
  const std::string path = (dir.path() / "pass.mdb").string();
  MDB_env* env = nullptr;
  ASSERT_EQ(mdb_env_create(&env), 0);
  ASSERT_EQ(mdb_env_set_mapsize(env, std::size_t(64) << 20), 0);
  ASSERT_EQ(mdb_env_open(env, path.c_str(), MDB_NOSUBDIR, 0600), 0);
  constexpr int kValues = 64;
  const std::string value(256 << 10, 'v');
  MDB_txn* txn = nullptr;
  MDB_dbi dbi = 0;
  ASSERT_EQ(mdb_txn_begin(env, nullptr, 0, &txn), 0);
  ASSERT_EQ(mdb_dbi_open(txn, nullptr, 0, &dbi), 0);
  for (int i = 0; i < kValues; ++i) {
    std::string key = "k" + std::to_string(1000 + i);
    std::string bytes = value;
    // The first byte numbers the value, so bytes that came from another value would show.
    bytes[0] = char(i);
    MDB_val k = lmdb::val(key), v = lmdb::val(bytes);
    ASSERT_EQ(mdb_put(txn, dbi, &k, &v, 0), 0);
  }
  ASSERT_EQ(mdb_txn_commit(txn), 0);

  ASSERT_EQ(mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn), 0);
  std::vector<MDB_val> read;
  {
    lmdb::Cursor cur(txn, dbi);
    MDB_val k, v;
    unsigned sum = 0;
    for (bool ok = cur.get(k, v, MDB_FIRST); ok; ok = cur.get(k, v, MDB_NEXT)) {
      // Touches one byte in every 4096 so that the value's pages become resident before the
      // measurement.
      for (std::size_t at = 0; at < v.mv_size; at += 4096) sum += static_cast<unsigned char*>(v.mv_data)[at];
      // Keeps a pointer into the map, not a copy; it stays valid while this read transaction is
      // open.
      read.push_back(v);
    }
    EXPECT_GT(sum, 0u);
  }
  ASSERT_EQ(read.size(), std::size_t(kValues));
  const double before = rssFileMiB();

  lmdb::MapRelease release(txn);
  release.read(lmdb::MapRelease::kEvery);
  // 64 values of 256 KiB make 16 MiB, and more than half of that has to go.
  EXPECT_LT(rssFileMiB(), before - 8) << "the 16 MiB read stay resident";
  for (int i = 0; i < kValues; ++i) {
    const std::string_view bytes(static_cast<const char*>(read[std::size_t(i)].mv_data),
                                 read[std::size_t(i)].mv_size);
    ASSERT_EQ(bytes.size(), value.size());
    EXPECT_EQ(bytes[0], char(i));
    EXPECT_EQ(bytes.substr(1), std::string_view(value).substr(1)) << i;
  }
  // Ended last, because the loop above still reads through pointers that belong to this
  // transaction.
  mdb_txn_abort(txn);
  mdb_env_close(env);
}

}  // namespace
}  // namespace zelvora::objectdb
