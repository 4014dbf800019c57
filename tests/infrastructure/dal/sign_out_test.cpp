// A sign-out's clearing and compaction are one step: a process that ends between the clearing
// commit and the compaction's rename leaves the file for the next open to compact, before anything
// reads it, so nothing of the signed-out account stays in it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "domain/models/client.h"
#include "domain/store/local_database.h"
#include "infrastructure/dal/services/local_store_services.h"
#include "platform/objectdb/object_db.h"
#include "support/raw_store.h"
#include "support/temp_dir.h"

namespace zelvora {
namespace {

namespace fs = std::filesystem;

constexpr char kName[] = "Awa Ndiaye cliente";

TEST(SignOutTest, ASignOutEndedBeforeItsCompactionIsFinishedByTheNextOpen) {
  // What the interrupted compaction left beside the file: nothing yet, its copy cut short, its
  // copy whole but not renamed; and that copy alone, the mark gone (an earlier version's).
  const struct {
    const char* what;
    bool copy;
    bool whole;
    bool mark;
  } cases[] = {
      {"ended after the clearing commit", false, false, true},
      {"ended with the copy half written", true, false, true},
      {"ended with the copy written, not renamed", true, true, true},
      {"a copy left without the mark", true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    const fs::path file = store::localDatabaseFile(dir.path());
    const fs::path mark = LocalStoreServices::signOutMark(file);
    const fs::path copy = file.string() + ".compact";
    {
      auto db = store::openLocalDatabase(dir.path());
      std::vector<Client> clients;
      for (int n = 0; n < 200; ++n) {
        clients.push_back({.id = 100 + n, .structureId = 7, .nomComplet = kName});
      }
      db->collection<Client>().putAll(clients);
    }
    // The sign-out, in a process that ends between the clearing commit and the compaction.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      LocalStoreServices::open(dir.path());
      LocalStoreServices::afterClearing = [] { std::_Exit(0); };
      LocalStoreServices::clearAll();
      std::_Exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the sign-out went on";
    const std::string left = test::fileBytes(file);
    ASSERT_NE(left.find(kName), std::string::npos) << "the cleared pages are gone already";
    ASSERT_TRUE(fs::exists(mark));
    if (c.copy) test::writeBytes(copy, c.whole ? left : left.substr(0, left.size() / 2));
    if (!c.mark) fs::remove(mark);

    LocalStoreServices::open(dir.path());
    EXPECT_EQ(test::fileBytes(file).find(kName), std::string::npos) << "a cleared name is left";
    EXPECT_FALSE(fs::exists(mark));
    EXPECT_FALSE(fs::exists(copy));
    LocalStoreServices::close();
    EXPECT_EQ(store::openLocalDatabase(dir.path())->collection<Client>().count(), 0u);
  }
}

// A sign-out that ends normally leaves no mark, and the next open compacts nothing.
TEST(SignOutTest, AFinishedSignOutLeavesNoMark) {
  test::TempDir dir;
  const fs::path file = store::localDatabaseFile(dir.path());
  {
    auto db = store::openLocalDatabase(dir.path());
    Client client{.id = 1, .structureId = 7, .nomComplet = kName};
    db->collection<Client>().put(client);
  }
  LocalStoreServices::open(dir.path());
  LocalStoreServices::clearAll();
  EXPECT_EQ(test::fileBytes(file).find(kName), std::string::npos);
  EXPECT_FALSE(fs::exists(LocalStoreServices::signOutMark(file)));
  LocalStoreServices::close();
}

}  // namespace
}  // namespace zelvora
