// The data folder held through its descriptor: named as the user knows it, a rename included,
// and its store file locked so that no second program reaches it by another name.
#include "core/data_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace zelvora {
namespace {

namespace fs = std::filesystem;

// A folder held as the single start holds it, let go at the end.
class HeldFolder {
 public:
  explicit HeldFolder(const fs::path& dir)
      : fd_(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    held_ = data_folder::hold(fd_, dir);
  }
  ~HeldFolder() {
    data_folder::hold(-1, {});
    ::close(fd_);
  }
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;
  bool held() const { return held_; }
  int fd() const { return fd_; }

 private:
  int fd_;
  bool held_ = false;
};

// Whether another open of `file` finds it locked.
bool lockedElsewhere(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

// Every path through the held folder's descriptor, this process's or a child's, in a path or
// within a line, names the folder as the user knows it; after a rename, its new name.
TEST(DataFolder, APathThroughTheDescriptorNamesTheFolderAsTheUserKnowsIt) {
  test::TempDir dir;
  const fs::path data = dir.path() / "data";
  fs::create_directories(data);
  HeldFolder folder(data);
  ASSERT_TRUE(folder.held());
  const std::string access = data_folder::access().string();
  const std::string child = data_folder::forChild(data_folder::access() / "zelvora.mdb").string();
  ASSERT_NE(child, access + "/zelvora.mdb");
  const auto expectShown = [&](const fs::path& as) {
    EXPECT_EQ(data_folder::shown(data_folder::access() / "zelvora.mdb"), as / "zelvora.mdb");
    EXPECT_EQ(data_folder::shownIn("The database file " + access + "/zelvora.mdb is damaged"),
              "The database file " + (as / "zelvora.mdb").string() + " is damaged");
    EXPECT_EQ(data_folder::shownIn("Store check passed: " + child),
              "Store check passed: " + (as / "zelvora.mdb").string());
    EXPECT_EQ(data_folder::shownIn("dir " + access), "dir " + as.string());
    EXPECT_EQ(data_folder::current(), as);
  };
  {
    SCOPED_TRACE("as given");
    expectShown(data);
  }
  // Another descriptor's path, and a number that only starts like the folder's, stay as they are.
  const std::string other = "/proc/self/fd/" + std::to_string(folder.fd()) + "0/x /proc/self/fd/x";
  EXPECT_EQ(data_folder::shownIn(other), other);
  const fs::path moved = dir.path() / "moved";
  fs::rename(data, moved);
  {
    SCOPED_TRACE("renamed while held");
    expectShown(fs::canonical(moved));
  }
  // Another folder put under the name given: the held one is named where it is.
  fs::create_directories(data);
  {
    SCOPED_TRACE("another folder under the name given");
    expectShown(fs::canonical(moved));
  }
}

// The store locked stays locked whatever else of this process opens and closes it; locking it
// again is no conflict with itself; a file put in its place is locked and the one before let go.
// Without a folder held, or without the file, nothing is locked.
TEST(DataFolder, TheStoreFileStaysLockedForTheProgram) {
  test::TempDir dir;
  const fs::path data = dir.path() / "data";
  fs::create_directories(data);
  const fs::path store = data / "zelvora.mdb";
  const fs::path backup = dir.path() / "backup.mdb";
  EXPECT_EQ(data_folder::lockStore("zelvora.mdb"), data_folder::StoreLock::kMissing);
  HeldFolder folder(data);
  ASSERT_TRUE(folder.held());
  EXPECT_EQ(data_folder::lockStore("zelvora.mdb"), data_folder::StoreLock::kMissing);
  std::ofstream(store) << "bytes";
  fs::create_hard_link(store, backup);
  EXPECT_FALSE(lockedElsewhere(backup));
  ASSERT_EQ(data_folder::lockStore("zelvora.mdb"), data_folder::StoreLock::kLocked);
  EXPECT_TRUE(lockedElsewhere(backup)) << "a second name reaches the file unlocked";
  // Another descriptor of the file opened and closed in this process (as a read of it does).
  ::close(::open(store.c_str(), O_RDONLY | O_CLOEXEC));
  EXPECT_TRUE(lockedElsewhere(store));
  EXPECT_EQ(data_folder::lockStore("zelvora.mdb"), data_folder::StoreLock::kLocked);

  // Replaced, as a compaction replaces it.
  const fs::path copy = data / "zelvora.mdb.compact";
  std::ofstream(copy) << "compacted";
  fs::rename(copy, store);
  EXPECT_FALSE(lockedElsewhere(store));
  ASSERT_EQ(data_folder::lockStore("zelvora.mdb"), data_folder::StoreLock::kLocked);
  EXPECT_TRUE(lockedElsewhere(store));
  EXPECT_FALSE(lockedElsewhere(backup)) << "the file replaced stays locked";

  // Held by another program.
  fs::remove(store);
  fs::create_hard_link(backup, store);
  const int other = ::open(backup.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(data_folder::lockStore("zelvora.mdb"), data_folder::StoreLock::kHeldElsewhere);
  ::close(other);
}

}  // namespace
}  // namespace zelvora
