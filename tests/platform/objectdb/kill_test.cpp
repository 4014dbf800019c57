#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include "db_fixture.h"

namespace zelvora::objectdb::test {
namespace {

constexpr int kBatch = 4000;

// Child process: commits batches of kBatch items for ever, reporting the
// count after each commit on the pipe.
[[noreturn]] void writeForever(const std::function<std::unique_ptr<ObjectDb>()>& open, int out) {
  try {
    auto db = open();
    auto coll = db->collection<Item>();
    for (std::int64_t b = std::int64_t(coll.count()) / kBatch;; ++b) {
      std::vector<Item> batch;
      batch.reserve(kBatch);
      for (int i = 0; i < kBatch; ++i) {
        Item it = makeItem(kAutoIncrement, i % 10, "batch " + std::to_string(b));
        it.tags = std::make_shared<std::vector<std::string>>(std::size_t(i % 4), "tag");
        batch.push_back(std::move(it));
      }
      coll.putAll(batch);
      const std::int64_t n = std::int64_t(coll.count());
      if (write(out, &n, sizeof n) != sizeof n) _exit(2);
    }
  } catch (...) {
    _exit(3);
  }
}

// A writer killed with SIGKILL in the middle of its work leaves exactly its
// last committed state: whole batches, every object readable, indexes whole;
// the file is never taken for one cut short.
TEST_F(DbTest, KilledWriterLeavesTheLastCommittedState) {
  std::mt19937 rng(11);
  std::int64_t committed = 0;
  for (int round = 0; round < 4; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      writeForever([&] { return open(); }, fds[1]);
    }
    close(fds[1]);
    std::int64_t reported = committed;
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(read(fds[0], &reported, sizeof reported), ssize_t(sizeof reported));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 30000));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;
    std::int64_t n;
    while (read(fds[0], &n, sizeof n) == ssize_t(sizeof n)) reported = n;
    close(fds[0]);

    EXPECT_NO_THROW(ObjectDb::checkFile(dir_.path() / "test.mdb"));
    auto db = open();
    auto coll = db->collection<Item>();
    const std::int64_t count = std::int64_t(coll.count());
    EXPECT_EQ(count % kBatch, 0);
    // The last reported commit is there; at most one more that was not reported.
    EXPECT_TRUE(count == reported || count == reported + kBatch) << count << " " << reported;
    EXPECT_GT(count, committed);
    committed = count;

    const std::vector<Item> all = coll.getAll();
    ASSERT_EQ(std::int64_t(all.size()), count);
    for (std::int64_t i = 0; i < count; ++i) {
      ASSERT_EQ(all[std::size_t(i)].id, i + 1);  // ids handed out with no gap
      ASSERT_EQ(all[std::size_t(i)].label, "batch " + std::to_string(i / kBatch)) << "id " << i + 1;
    }
    std::size_t indexed = 0;
    for (int s = 0; s < 10; ++s) indexed += coll.query().indexEqualTo("structureId", s).count();
    EXPECT_EQ(std::int64_t(indexed), count);
  }
}

std::vector<Item> batchOf(int count, const std::string& label) {
  std::vector<Item> batch;
  for (int i = 0; i < count; ++i) batch.push_back(makeItem(kAutoIncrement, i % 10, label));
  return batch;
}

// A file cut short (a truncation, a copy stopped half-way) is refused with an
// error before a page is read, as a file of random bytes is; the file stays
// as it was.
TEST_F(DbTest, AFileCutShortIsRefusedBeforeItsPagesAreRead) {
  const std::filesystem::path file = dir_.path() / "test.mdb";
  {
    auto db = open();
    db->collection<Item>().putAll(batchOf(20000, "kept"));
  }
  const auto size = std::filesystem::file_size(file);
  for (const std::uintmax_t cut : {size / 2, std::uintmax_t(64 * 1024)}) {
    SCOPED_TRACE(cut);
    std::filesystem::resize_file(file, cut);
    EXPECT_THROW(open(), ObjectDbError);
    EXPECT_EQ(std::filesystem::file_size(file), cut);
  }
}

// A power cut that loses the last commit's meta page leaves a file longer
// than the older meta page counts: it opens on that older commit.
TEST_F(DbTest, AFileLongerThanItsMetaPageCountsOpensOnThatCommit) {
  const std::filesystem::path file = dir_.path() / "test.mdb";
  constexpr std::size_t kMetaPages = 2 * 4096;
  std::string metas(kMetaPages, '\0');
  {
    auto db = open();
    db->collection<Item>().putAll(batchOf(100, "first"));
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in.read(metas.data(), std::streamsize(metas.size())));
    db->collection<Item>().putAll(batchOf(20000, "second"));
  }
  {
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    ASSERT_TRUE(out.write(metas.data(), std::streamsize(metas.size())));
  }
  auto db = open();
  EXPECT_EQ(db->collection<Item>().count(), 100u);
}

}  // namespace
}  // namespace zelvora::objectdb::test
