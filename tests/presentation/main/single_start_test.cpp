// The single start's guard: the lock is taken whatever stands in its name, or the start ends with
// a message; a data folder that another user owns or can write is never used. The start-up cases
// run the real binary.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QThread>
#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/single_start.h"
#include "app/store_guard.h"
#include "core/data_folder.h"
#include "domain/store/local_database.h"
#include "support/raw_store.h"
#include "support/run_app.h"
#include "support/temp_dir.h"

namespace zelvora {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr char kMine[] = "the user's own bytes";

// Another user's files can be made only with the rights of root.
bool asRoot() { return ::geteuid() == 0; }

// The plain user that the tests run as root give the application to, and another user beside it.
constexpr uid_t kPlainUser = 4321;
constexpr uid_t kOtherUser = 4242;

// Gives `root` and everything under it to `uid`, links not followed.
void giveTree(const fs::path& root, uid_t uid) {
  ASSERT_EQ(::lchown(root.c_str(), uid, uid), 0);
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    ASSERT_EQ(::lchown(entry.path().c_str(), uid, uid), 0);
  }
}

// The command that runs the rest as the plain user, where the tests run as root; none otherwise.
QStringList asPlainUser() {
  if (!asRoot()) return {};
  const QString id = QString::number(kPlainUser);
  return {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"};
}

void giveToNobody(const fs::path& path) { ASSERT_EQ(::lchown(path.c_str(), kNobody, kNobody), 0); }

// Said once the rows that could run have run: the rows that need another user's files were
// passed over.
#define SKIP_ROWS_NEEDING_ROOT(passedOver)                                                  \
  do {                                                                                     \
    if ((passedOver) > 0) {                                                                \
      GTEST_SKIP() << (passedOver) << " row(s) need another user's files, made only as root"; \
    }                                                                                      \
  } while (false)

// Whether another open of `file` finds its lock held.
bool lockHeld(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

// What stands at each name under `root` and at `root` itself, links not followed: its kind,
// owner and mode, where a link points, a plain file's size and a hash of its bytes.
std::map<std::string, std::string> tree(const fs::path& root) {
  std::map<std::string, std::string> found;
  const auto note = [&](const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return;
    std::string& what = found[path.string()];
    what = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid);
    if (S_ISLNK(st.st_mode)) what += " -> " + fs::read_symlink(path).string();
    if (S_ISREG(st.st_mode)) {
      const std::string bytes = test::fileBytes(path);
      what += " " + std::to_string(bytes.size()) + " bytes #" +
              std::to_string(std::hash<std::string>{}(bytes));
    }
  };
  note(root);
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    note(it->path());
  }
  return found;
}

class SingleStartGuardTest : public ::testing::Test {
 protected:
  fs::path base() const { return dir_.path() / "data"; }
  fs::path data() const { return base() / "Zelvora" / "Zelvora"; }
  fs::path lock() const { return data() / SingleStart::kLockName; }
  fs::path mine() const { return dir_.path() / "mine"; }

  // The data folder and the one holding it made afresh, the user's alone; the user's own file
  // beside them.
  void freshFolders() {
    fs::remove_all(base());
    fs::create_directories(data());
    ::chmod(data().parent_path().c_str(), 0700);
    ::chmod(data().c_str(), 0700);
    test::writeBytes(mine(), kMine);
  }

  test::TempDir dir_;
};

// A link (to the user's file, to nothing), a folder, a FIFO, a file others can write, another
// user's file: each is made again as the user's plain 0600 file and locked, nothing followed.
TEST_F(SingleStartGuardTest, WhateverStandsInTheLocksNameTheLockIsTaken) {
  const fs::path planted = dir_.path() / "planted";
  const struct {
    const char* what;
    std::function<void()> plant;
    bool root;
  } cases[] = {
      {"a link to the user's file", [&] { fs::create_symlink(mine(), lock()); }, false},
      {"a link to nothing", [&] { fs::create_symlink(planted, lock()); }, false},
      {"a folder", [&] { fs::create_directory(lock()); }, false},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(lock().c_str(), 0600), 0); }, false},
      {"a file its group can write",
       [&] {
         test::writeBytes(lock(), "");
         ::chmod(lock().c_str(), 0664);
       },
       false},
      {"a file the user cannot open",
       [&] {
         test::writeBytes(lock(), "");
         ::chmod(lock().c_str(), 0400);
       },
       false},
      {"another user's file",
       [&] {
         test::writeBytes(lock(), "");
         giveToNobody(lock());
       },
       true},
  };
  int passedOver = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.root && !asRoot()) {
      ++passedOver;
      continue;
    }
    freshFolders();
    c.plant();
    {
      SingleStart single;
      ASSERT_EQ(single.claim(data()), SingleStart::Claim::kThisOne);
      struct stat st {};
      ASSERT_EQ(::lstat(lock().c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_uid, ::getuid());
      EXPECT_EQ(st.st_mode & 07777, 0600u);
      EXPECT_TRUE(lockHeld(lock())) << "the start went on without its lock";
    }
    EXPECT_FALSE(lockHeld(lock()));
    EXPECT_EQ(test::fileBytes(mine()), kMine);
    EXPECT_FALSE(fs::exists(fs::symlink_status(planted)));
  }
  SKIP_ROWS_NEEDING_ROOT(passedOver);
}

// A lock name that cannot be cleared ends the claim, naming the file. A plain file that a program
// holds is never taken from it, whatever its mode: the start waits for that program's answer.
TEST_F(SingleStartGuardTest, ALockNameThatCannotBeClearedOrIsHeldIsNeverTaken) {
  freshFolders();
  fs::create_directory(lock());
  test::writeBytes(lock() / "inside", "x");
  {
    SingleStart single;
    EXPECT_EQ(single.claim(data()), SingleStart::Claim::kNoLock);
    EXPECT_EQ(single.refused(), lock());
  }
  EXPECT_TRUE(fs::exists(lock() / "inside"));
  fs::remove_all(lock());

  const int held = ::open(lock().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  ASSERT_EQ(::fchmod(held, 0664), 0);
  struct stat before {};
  ASSERT_EQ(::fstat(held, &before), 0);
  {
    SingleStart single;
    EXPECT_EQ(single.claim(data()), SingleStart::Claim::kNotAnswering);
  }
  struct stat after {};
  ASSERT_EQ(::lstat(lock().c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the held file was replaced";
  ::close(held);
}

// The data folder, or the folder that holds it, owned or writable by another user is refused,
// naming it, and so is a folder above them that another user owns and can write, unless it is
// sticky: nothing in it or under it is made, changed or followed. A sticky folder open to all
// above them (as /tmp) and a link the user made are used; LMDB's lock file planted as a link in
// them is removed, never followed.
TEST_F(SingleStartGuardTest, AFolderAnotherUserCanWriteIsNeverUsed) {
  const fs::path zelvora = data().parent_path();
  const fs::path elsewhere = dir_.path() / "elsewhere";
  const auto moveAway = [&] {
    fs::rename(data(), elsewhere);
    fs::create_symlink(elsewhere, data());
  };
  using Claim = SingleStart::Claim;
  const struct {
    const char* what;
    std::function<void()> make;
    Claim claim;
    fs::path refused;
    bool root;
  } cases[] = {
      {"a data folder others can write", [&] { ::chmod(data().c_str(), 0777); },
       Claim::kOpenToOthers, data(), false},
      {"a data folder its group can write", [&] { ::chmod(data().c_str(), 0770); },
       Claim::kOpenToOthers, data(), false},
      {"a folder above it others can write", [&] { ::chmod(zelvora.c_str(), 0757); },
       Claim::kOpenToOthers, zelvora, false},
      {"another user's data folder", [&] { giveToNobody(data()); }, Claim::kNotTheUsers, data(),
       true},
      {"another user's folder above it, no data folder yet",
       [&] {
         fs::remove_all(data());
         ::chmod(zelvora.c_str(), 0755);
         giveToNobody(zelvora);
       },
       Claim::kNotTheUsers, zelvora, true},
      {"another user's link as the data folder",
       [&] {
         moveAway();
         giveToNobody(data());
       },
       Claim::kNotTheUsers, data(), true},
      {"the user's own link as the data folder", moveAway, Claim::kThisOne, {}, false},
      {"a sticky folder open to all above them", [&] { ::chmod(base().c_str(), 01777); },
       Claim::kThisOne, {}, false},
      {"another user's folder above them that the user can write, not sticky",
       [&] {
         giveToNobody(base());
         ::chmod(base().c_str(), 0777);
       },
       Claim::kNotTheUsers, fs::weakly_canonical(base()), true},
      {"another user's folder above them that only its owner can write",
       [&] {
         giveToNobody(base());
         ::chmod(base().c_str(), 0755);
       },
       Claim::kNotTheUsers, fs::weakly_canonical(base()), true},
      {"another user's sticky folder open to all above them",
       [&] {
         giveToNobody(base());
         ::chmod(base().c_str(), 01777);
       },
       Claim::kThisOne, {}, true},
  };
  int passedOver = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.root && !asRoot()) {
      ++passedOver;
      continue;
    }
    fs::remove_all(elsewhere);
    freshFolders();
    // Planted as another user would: LMDB's lock and, where the folder is refused, the store's
    // file through links (a store that is a link is refused in any folder).
    fs::create_symlink(mine(), data() / "zelvora.mdb-lock");
    if (c.claim != Claim::kThisOne) fs::create_symlink(mine(), data() / "zelvora.mdb");
    c.make();
    const auto before = tree(dir_.path());
    SingleStart single;
    ASSERT_EQ(single.claim(data()), c.claim);
    if (c.claim == Claim::kThisOne) {
      EXPECT_TRUE(lockHeld(lock()));
      struct stat st {};
      ASSERT_EQ(::stat(data().c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0700u);
      EXPECT_FALSE(fs::exists(fs::symlink_status(data() / "zelvora.mdb-lock")));
      EXPECT_EQ(test::fileBytes(mine()), kMine);
    } else {
      EXPECT_EQ(single.refused(), c.refused);
      EXPECT_EQ(tree(dir_.path()), before);
    }
  }
  SKIP_ROWS_NEEDING_ROOT(passedOver);
}

// The program's own names in the data folder, each planted as a link (to the user's file, to
// nothing), a folder, a FIFO, a second name of the user's file or another user's file: each is
// removed before anything opens it, nothing followed. The store planted so is refused, naming it,
// and left as it is (a second name of the user's own store, a backup, is the user's choice). Once claimed, the folder is reached through its descriptor: a folder put in
// its place is never the one used.
TEST_F(SingleStartGuardTest, NoneOfTheProgramsNamesIsFollowed) {
  const fs::path planted = dir_.path() / "planted";
  const fs::path store = store::localDatabaseFile(data());
  const struct {
    const char* what;
    std::function<void(const fs::path&)> plant;
    bool root;
  } plants[] = {
      {"a link to the user's file", [&](const fs::path& at) { fs::create_symlink(mine(), at); },
       false},
      {"a link to nothing", [&](const fs::path& at) { fs::create_symlink(planted, at); }, false},
      {"a folder", [&](const fs::path& at) { fs::create_directory(at); }, false},
      {"a FIFO", [&](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, false},
      {"a second name of the user's file", [&](const fs::path& at) { fs::create_hard_link(mine(), at); },
       false},
      {"another user's file",
       [&](const fs::path& at) {
         test::writeBytes(at, kMine);
         giveToNobody(at);
       },
       true},
  };
  const std::string names[] = {"zelvora.mdb-lock",       "zelvora.mdb-starting",
                               "zelvora.mdb-closed",     "zelvora.mdb-closed.new",
                               "zelvora.mdb.compact",    "zelvora.mdb-mend-crashed",
                               "zelvora.mdb-signing-out", SingleStart::kSocketName};
  int passedOver = 0;
  for (const auto& p : plants) {
    SCOPED_TRACE(p.what);
    if (p.root && !asRoot()) {
      ++passedOver;
      continue;
    }
    freshFolders();
    for (const std::string& name : names) p.plant(data() / name);
    {
      SingleStart single;
      ASSERT_EQ(single.claim(data()), SingleStart::Claim::kThisOne);
      for (const std::string& name : names) {
        SCOPED_TRACE(name);
        struct stat st {};
        if (::lstat((data() / name).c_str(), &st) != 0) continue;
        EXPECT_EQ(st.st_uid, ::getuid());
        EXPECT_TRUE(name == SingleStart::kSocketName ? S_ISSOCK(st.st_mode) : S_ISREG(st.st_mode));
      }
    }
    EXPECT_EQ(test::fileBytes(mine()), kMine);
    EXPECT_FALSE(fs::exists(fs::symlink_status(planted)));

    if (std::string(p.what) == "a second name of the user's file") continue;
    freshFolders();
    p.plant(store);
    const auto before = tree(data());
    {
      SingleStart single;
      EXPECT_EQ(single.claim(data()), SingleStart::Claim::kNotItsFile);
      EXPECT_EQ(single.refused(), store);
    }
    auto after = tree(data());
    after.erase(lock().string());
    EXPECT_EQ(after, before) << "the store was touched";
    EXPECT_EQ(test::fileBytes(mine()), kMine);
    EXPECT_FALSE(fs::exists(fs::symlink_status(planted)));
  }

  // Claimed, then moved away and a link to another folder put in its place.
  freshFolders();
  const fs::path other = dir_.path() / "other";
  fs::create_directories(other);
  {
    SingleStart single;
    ASSERT_EQ(single.claim(data()), SingleStart::Claim::kThisOne);
    fs::rename(data(), dir_.path() / "moved");
    fs::create_symlink(other, data());
    test::writeBytes(data_folder::access() / "written", "x");
  }
  EXPECT_TRUE(fs::exists(dir_.path() / "moved" / "written"));
  EXPECT_FALSE(fs::exists(other / "written"));
  SKIP_ROWS_NEEDING_ROOT(passedOver);
}

// The real binary, its data in `dataHome`, its settings in `home`.
std::unique_ptr<QProcess> startApp(const fs::path& home, const fs::path& dataHome,
                                   int closeAfterMs) {
  return test::startApp(ZELVORA_APP_PATH, home, dataHome, closeAfterMs);
}

// Two programs started at once on a data folder whose lock name is a link, a folder, a FIFO or a
// file its group can write: exactly one opens the store; the other is brought to it or ends with
// the message, and never opens the store.
TEST_F(SingleStartGuardTest, TwoStartsNeverShareTheStoreWhateverStandsInTheLocksName) {
  const std::function<void()> plants[] = {
      [&] { fs::create_symlink(mine(), lock()); },
      [&] { fs::create_directory(lock()); },
      [&] { ASSERT_EQ(::mkfifo(lock().c_str(), 0600), 0); },
      [&] {
        test::writeBytes(lock(), "");
        ::chmod(lock().c_str(), 0664);
      },
  };
  for (std::size_t n = 0; n < std::size(plants); ++n) {
    SCOPED_TRACE(n);
    freshFolders();
    plants[n]();
    std::unique_ptr<QProcess> apps[] = {startApp(dir_.path(), base(), 60000),
                                        startApp(dir_.path(), base(), 60000)};
    QString outputs[2];
    int opened = 0;
    int ended = 0;
    QElapsedTimer since;
    since.start();
    while (opened + ended < 2 && since.elapsed() < 120000) {
      opened = ended = 0;
      for (int i = 0; i < 2; ++i) {
        outputs[i] += QString::fromUtf8(apps[i]->readAll());
        if (outputs[i].contains("initialRoute ")) {
          ++opened;
        } else if (apps[i]->state() == QProcess::NotRunning) {
          ++ended;
        }
      }
      for (auto& app : apps) app->waitForReadyRead(10);
    }
    EXPECT_EQ(opened, 1) << outputs[0].toStdString() << outputs[1].toStdString();
    EXPECT_EQ(ended, 1) << outputs[0].toStdString() << outputs[1].toStdString();
    for (int i = 0; i < 2; ++i) {
      if (apps[i]->state() != QProcess::NotRunning) continue;
      EXPECT_TRUE(outputs[i].contains("its window is brought forward") ||
                  outputs[i].contains("Zelvora est déjà ouvert, mais ne répond pas"))
          << outputs[i].toStdString();
    }
    EXPECT_TRUE(lockHeld(lock()));
    for (auto& app : apps) {
      app->kill();
      app->waitForFinished(120000);
    }
    EXPECT_EQ(test::fileBytes(mine()), kMine);
  }
}

// The real binary run by `through` (a command with its arguments, which runs the rest), its data in
// `dataHome`, its settings in `home`.
std::unique_ptr<QProcess> startAppThrough(const QStringList& through, const fs::path& home,
                                          const fs::path& dataHome, int closeAfterMs) {
  if (through.isEmpty()) return startApp(home, dataHome, closeAfterMs);
  auto app = std::make_unique<QProcess>();
  app->setProcessEnvironment(test::appEnvironment(home, dataHome, home / "config"));
  app->setProcessChannelMode(QProcess::MergedChannels);
  app->start(through.front(), through.mid(1) << ZELVORA_APP_PATH << "--quit-after"
                                              << QString::number(closeAfterMs));
  EXPECT_TRUE(app->waitForStarted(60000));
  return app;
}

// What `app` writes until its first page opens or it ends.
QString outputUntilOpenOrEnded(QProcess& app) {
  QString out;
  QElapsedTimer since;
  since.start();
  while (!out.contains("initialRoute ") && since.elapsed() < 120000 &&
         app.state() != QProcess::NotRunning) {
    app.waitForReadyRead(20);
    out += QString::fromUtf8(app.readAll());
  }
  return out + QString::fromUtf8(app.readAll());
}

// Whether `out` tells that this start ended for the running program: brought forward, or the
// message that it does not answer.
bool endedForTheRunningOne(const QString& out) {
  return out.contains("its window is brought forward") ||
         out.contains("Zelvora est déjà ouvert, mais ne répond pas");
}

// While a program runs, its lock name removed, made again as a plain file, or replaced by a link
// or a FIFO: a second start still finds the program there and never opens the store beside it.
TEST_F(SingleStartGuardTest, ALockNameReplacedWhileAProgramRunsLetsNoSecondStartIn) {
  const std::function<void()> replace[] = {
      [&] { fs::remove(lock()); },
      [&] {
        fs::remove(lock());
        test::writeBytes(lock(), "");
        ::chmod(lock().c_str(), 0600);
      },
      [&] {
        fs::remove(lock());
        fs::create_symlink(mine(), lock());
      },
      [&] {
        fs::remove(lock());
        ASSERT_EQ(::mkfifo(lock().c_str(), 0600), 0);
      },
  };
  freshFolders();
  auto first = startApp(dir_.path(), base(), 60000);
  QString firstOut;
  QElapsedTimer since;
  since.start();
  while (!firstOut.contains("initialRoute ") && since.elapsed() < 120000 &&
         first->state() != QProcess::NotRunning) {
    first->waitForReadyRead(20);
    firstOut += QString::fromUtf8(first->readAll());
  }
  ASSERT_TRUE(firstOut.contains("initialRoute ")) << firstOut.toStdString();
  for (std::size_t n = 0; n < std::size(replace); ++n) {
    SCOPED_TRACE(n);
    replace[n]();
    auto second = startApp(dir_.path(), base(), 300);
    ASSERT_TRUE(second->waitForFinished(120000));
    const QString out = QString::fromUtf8(second->readAll());
    EXPECT_FALSE(out.contains("initialRoute")) << out.toStdString();
    EXPECT_TRUE(endedForTheRunningOne(out)) << out.toStdString();
    EXPECT_EQ(test::fileBytes(mine()), kMine);
  }
  EXPECT_EQ(first->state(), QProcess::Running);
  first->kill();
  first->waitForFinished(120000);
}

// Ten programs started at once on one data folder: one opens the store, each other one ends.
TEST_F(SingleStartGuardTest, TenStartsAtOnceLeaveOneProgram) {
  freshFolders();
  std::vector<std::unique_ptr<QProcess>> apps;
  for (int n = 0; n < 10; ++n) apps.push_back(startApp(dir_.path(), base(), 60000));
  std::vector<QString> outputs(apps.size());
  int opened = 0;
  int ended = 0;
  QElapsedTimer since;
  since.start();
  while (opened + ended < int(apps.size()) && since.elapsed() < 180000) {
    opened = ended = 0;
    for (std::size_t i = 0; i < apps.size(); ++i) {
      outputs[i] += QString::fromUtf8(apps[i]->readAll());
      if (outputs[i].contains("initialRoute ")) {
        ++opened;
      } else if (apps[i]->state() == QProcess::NotRunning) {
        ++ended;
        EXPECT_TRUE(endedForTheRunningOne(outputs[i])) << outputs[i].toStdString();
      }
    }
    for (auto& app : apps) app->waitForReadyRead(5);
  }
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(ended, 9);
  for (auto& app : apps) {
    app->kill();
    app->waitForFinished(120000);
  }
}

// The user's data folder left open to all, where another user put links in place of the store
// (to that user's store), of LMDB's lock file (to a file of the user's) and of the start mark (to
// a name in the user's home); then the folder made the user's alone, as the message says: the
// start is refused, naming the store, and nothing is written through the links.
TEST_F(SingleStartGuardTest, LinksPlantedBeforeTheFolderWasMadePrivateAreNeverFollowed) {
  const fs::path theirs = dir_.path() / "theirs";
  store::openLocalDatabase(theirs)->close();
  const fs::path theirStore = store::localDatabaseFile(theirs);
  ::chmod(theirStore.c_str(), 0666);
  const std::string theirBytes = test::fileBytes(theirStore);
  const fs::path home = dir_.path() / "home";
  fs::create_directories(home);
  freshFolders();
  ::chmod(data().c_str(), 0777);
  fs::create_symlink(theirStore, data() / "zelvora.mdb");
  fs::create_symlink(mine(), data() / "zelvora.mdb-lock");
  fs::create_symlink(home / "made", data() / "zelvora.mdb-starting");
  if (asRoot()) {
    giveToNobody(theirs);
    giveToNobody(theirStore);
    for (const char* name : {"zelvora.mdb", "zelvora.mdb-lock", "zelvora.mdb-starting"}) {
      giveToNobody(data() / name);
    }
  }
  ::chmod(data().c_str(), 0700);
  auto app = startApp(dir_.path(), base(), 300);
  ASSERT_TRUE(app->waitForFinished(120000));
  const QString out = QString::fromUtf8(app->readAll());
  EXPECT_EQ(app->exitCode(), 1) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("Zelvora ne peut pas démarrer : « %1 » n'est pas un "
                                          "fichier de Zelvora")
                               .arg(QString::fromStdString((data() / "zelvora.mdb").string()))))
      << out.toStdString();
  EXPECT_FALSE(out.contains("initialRoute")) << out.toStdString();
  EXPECT_EQ(test::fileBytes(mine()), kMine);
  EXPECT_TRUE(test::fileBytes(theirStore) == theirBytes) << "the other user's store was written";
  EXPECT_TRUE(fs::is_empty(home)) << "a file was made through a link";
}

// A lock name the user cannot open, left so by hand: the start runs and makes it again, the
// user's own 0600 file. Where the tests run as root, who opens it anyway, the application runs as
// a plain user.
TEST_F(SingleStartGuardTest, ALockNameTheUserCannotOpenIsMadeAgainByTheStart) {
  freshFolders();
  test::writeBytes(lock(), "");
  ::chmod(lock().c_str(), 0400);
  const uid_t user = asRoot() ? kPlainUser : ::getuid();
  if (asRoot()) giveTree(dir_.path(), kPlainUser);
  auto app = startAppThrough(asPlainUser(), dir_.path(), base(), 300);
  const QString out = outputUntilOpenOrEnded(*app);
  EXPECT_TRUE(out.contains("initialRoute ")) << out.toStdString();
  struct stat st {};
  ASSERT_EQ(::lstat(lock().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(st.st_uid, user);
  app->kill();
  app->waitForFinished(120000);
}

// The text of a file of /proc (its size says nothing).
std::string procText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes `map` to the file `path` of /proc in one write, as the system asks.
bool writeMap(const std::string& path, const std::string& map) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  const bool written = fd >= 0 && ::write(fd, map.data(), map.size()) == ssize_t(map.size());
  if (fd >= 0) ::close(fd);
  return written;
}

// The start inside a user namespace that maps the user's id alone, as sandboxed desktop
// applications and rootless containers run it: root's folders above show as an owner the
// namespace does not map, no reason to refuse; a fresh data folder opens the sign-in page. In a
// namespace that maps another user too, a folder above that this user owns and can write, not
// sticky, is still refused, while one whose owner the namespace does not map is not.
TEST_F(SingleStartGuardTest, AStartInANamespaceThatMapsTheUserAloneOpens) {
  const QString uid = QString::number(asRoot() ? kPlainUser : ::getuid());
  const QString gid = QString::number(asRoot() ? kPlainUser : ::getgid());
  const QStringList through = asPlainUser() + QStringList{"unshare", "--user", "--map-user=" + uid,
                                                          "--map-group=" + gid, "--"};
  QProcess probe;
  probe.start(through.front(), through.mid(1) << "true");
  if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit ||
      probe.exitCode() != 0) {
    GTEST_SKIP() << "this system makes no user namespace here (unshare --user)";
  }
  freshFolders();
  fs::remove_all(base());
  if (asRoot()) giveTree(dir_.path(), kPlainUser);
  {
    auto app = startAppThrough(through, dir_.path(), base(), 300);
    const QString out = outputUntilOpenOrEnded(*app);
    EXPECT_TRUE(out.contains("initialRoute /login")) << out.toStdString();
    app->kill();
    app->waitForFinished(120000);
  }
  if (!asRoot()) GTEST_SKIP() << "a namespace that maps another user is made only as root";

  const struct {
    const char* what;
    uid_t owner;
    bool refused;
  } cases[] = {
      {"another mapped user's folder its owner can write", kOtherUser, true},
      {"a folder whose owner the namespace does not map", 5555, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    freshFolders();
    giveTree(dir_.path(), kPlainUser);
    ASSERT_EQ(::lchown(base().c_str(), c.owner, c.owner), 0);
    ::chmod(base().c_str(), 0755);
    // The namespace is made first; root maps its users, then the start runs as the plain user.
    const QString id = QString::number(kPlainUser);
    auto app = startAppThrough({"unshare", "--user", "--", "sh", "-c",
                                "read go && exec setpriv --reuid=" + id + " --regid=" + id +
                                    " --clear-groups -- \"$@\"",
                                "sh"},
                               dir_.path(), base(), 300);
    const std::string proc = "/proc/" + std::to_string(app->processId());
    for (int n = 0; n < 2000 && !procText(proc + "/uid_map").empty(); ++n) QThread::msleep(5);
    const std::string plain = std::to_string(kPlainUser);
    const std::string other = std::to_string(kOtherUser);
    ASSERT_TRUE(writeMap(proc + "/uid_map",
                         "0 0 1\n" + plain + " " + plain + " 1\n" + other + " " + other + " 1\n"));
    ASSERT_TRUE(writeMap(proc + "/gid_map", "0 0 1\n" + plain + " " + plain + " 1\n"));
    app->write("go\n");
    const QString out = outputUntilOpenOrEnded(*app);
    if (c.refused) {
      const QString named = QString::fromStdString(fs::weakly_canonical(base()).string());
      EXPECT_TRUE(out.contains(
          QStringLiteral("le dossier « %1 » appartient à un autre utilisateur").arg(named)))
          << out.toStdString();
      EXPECT_FALSE(out.contains("initialRoute")) << out.toStdString();
      EXPECT_FALSE(fs::exists(lock()));
    } else {
      EXPECT_TRUE(out.contains("initialRoute /login")) << out.toStdString();
    }
    app->kill();
    app->waitForFinished(120000);
  }
}

// /proc an empty mount, read-only or writable, for one start: the start ends saying that it
// needs /proc; nothing is made under it, and the data folder and its store stay as they were.
TEST_F(SingleStartGuardTest, WithoutItsOwnProcTheStartEndsSayingSo) {
  freshFolders();
  store::openLocalDatabase(data())->close();
  const auto before = tree(base());
  const QStringList mountNamespace =
      asRoot() ? QStringList{"unshare", "-m", "--"}
               : QStringList{"unshare", "--user", "--map-root-user", "-m", "--"};
  for (const char* options : {"ro", "rw"}) {
    SCOPED_TRACE(options);
    auto app = startAppThrough(
        mountNamespace + QStringList{"sh", "-c",
                                     QStringLiteral("mount -t tmpfs -o %1 none /proc || exit 99; "
                                                    "\"$@\"; echo \"proc holds: [$(ls -A /proc)]\"")
                                         .arg(options),
                                     "sh"},
        dir_.path(), base(), 300);
    ASSERT_TRUE(app->waitForFinished(120000));
    const QString out = QString::fromUtf8(app->readAll());
    if (app->exitCode() == 99) {
      GTEST_SKIP() << "no tmpfs can be mounted over /proc here: " << out.toStdString();
    }
    EXPECT_TRUE(out.contains("Zelvora ne peut pas démarrer : /proc est absent ou n'est pas celui du "
                             "système"))
        << out.toStdString();
    EXPECT_FALSE(out.contains("lecture seule")) << out.toStdString();
    EXPECT_FALSE(out.contains("initialRoute")) << out.toStdString();
    EXPECT_TRUE(out.contains("proc holds: []")) << out.toStdString();
    EXPECT_EQ(tree(base()), before);
  }
}

// A start that checks the store in a child: every line names the data folder as the user knows
// it, none the path through its descriptor (this process's or the child's).
TEST_F(SingleStartGuardTest, TheStartsLinesNameTheFolderAsTheUserKnowsIt) {
  freshFolders();
  store::openLocalDatabase(data())->close();
  test::writeBytes(store_guard::startMark(data()), "");
  auto app = startApp(dir_.path(), base(), 300);
  const QString out = outputUntilOpenOrEnded(*app);
  EXPECT_TRUE(out.contains("initialRoute ")) << out.toStdString();
  const QString store = QString::fromStdString(store::localDatabaseFile(data()).string());
  EXPECT_TRUE(out.contains("Store check passed: " + store)) << out.toStdString();
  EXPECT_TRUE(out.contains("The database passed its check: " + store)) << out.toStdString();
  EXPECT_FALSE(out.contains("/fd/")) << out.toStdString();
  app->kill();
  app->waitForFinished(120000);
}

// A second data folder whose store is a hard link of a running program's: the start there ends
// with the message and never opens the store beside it. Once that program has ended, the second
// name is the user's own file again and opens.
TEST_F(SingleStartGuardTest, AStoreReachedByAHardLinkFromAnotherFolderRunsOneProgram) {
  freshFolders();
  auto first = startApp(dir_.path() / "one", base(), 60000);
  const QString firstOut = outputUntilOpenOrEnded(*first);
  ASSERT_TRUE(firstOut.contains("initialRoute ")) << firstOut.toStdString();
  const fs::path second = dir_.path() / "second";
  const fs::path folder = second / "Zelvora" / "Zelvora";
  fs::create_directories(folder);
  ::chmod(folder.parent_path().c_str(), 0700);
  ::chmod(folder.c_str(), 0700);
  const fs::path link = store::localDatabaseFile(folder);
  fs::create_hard_link(store::localDatabaseFile(data()), link);
  {
    auto other = startApp(dir_.path() / "two", second, 300);
    ASSERT_TRUE(other->waitForFinished(120000));
    const QString out = QString::fromUtf8(other->readAll());
    EXPECT_EQ(other->exitCode(), 1) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Zelvora est déjà ouvert sur la base de données « %1 »")
                                 .arg(QString::fromStdString(link.string()))))
        << out.toStdString();
    EXPECT_FALSE(out.contains("initialRoute")) << out.toStdString();
  }
  EXPECT_EQ(first->state(), QProcess::Running);
  first->kill();
  first->waitForFinished(120000);
  auto again = startApp(dir_.path() / "two", second, 300);
  const QString out = outputUntilOpenOrEnded(*again);
  EXPECT_TRUE(out.contains("initialRoute ")) << out.toStdString();
  again->kill();
  again->waitForFinished(120000);
}

// The real binary on a data folder that another user made open to all in a shared sticky folder,
// and on the user's own data folder left open to all, links planted in each: the start ends with
// the message naming the folder and what to do; the user's files and the other user's store stay
// as they were, and nothing is made there.
TEST_F(SingleStartGuardTest, AStartOnAFolderAnotherUserCanWriteEndsWithTheMessage) {
  const fs::path shared = dir_.path() / "shared";
  const fs::path zelvora = shared / "Zelvora";
  const fs::path folder = zelvora / "Zelvora";
  // The other user's store.
  const fs::path theirs = dir_.path() / "theirs";
  store::openLocalDatabase(theirs)->close();
  const std::string theirStore = test::fileBytes(store::localDatabaseFile(theirs));
  const struct {
    const char* what;
    bool anotherUsers;
    QString message;
  } cases[] = {
      {"made by another user", true,
       QStringLiteral("le dossier « %1 » appartient à un autre utilisateur")
           .arg(QString::fromStdString(zelvora.string()))},
      {"the user's own", false,
       QStringLiteral("d'autres utilisateurs peuvent écrire dans le dossier « %1 ». Réservez-le à "
                      "votre compte (chmod 700)")
           .arg(QString::fromStdString(folder.string()))},
  };
  int passedOver = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.anotherUsers && !asRoot()) {
      ++passedOver;
      continue;
    }
    fs::remove_all(shared);
    fs::create_directories(folder);
    ::chmod(shared.c_str(), 01777);
    ::chmod(zelvora.c_str(), c.anotherUsers ? 0777 : 0700);
    ::chmod(folder.c_str(), 0777);
    test::writeBytes(mine(), std::string(8192, 'm'));
    fs::create_symlink(mine(), folder / "zelvora.mdb-lock");
    fs::create_symlink(mine(), folder / SingleStart::kLockName);
    test::writeBytes(folder / "zelvora.mdb", theirStore);
    ::chmod((folder / "zelvora.mdb").c_str(), 0666);
    if (c.anotherUsers) {
      for (const fs::path& path : {zelvora, folder, folder / "zelvora.mdb",
                                   folder / "zelvora.mdb-lock",
                                   folder / SingleStart::kLockName}) {
        giveToNobody(path);
      }
    }
    const auto before = tree(shared);
    auto app = startApp(dir_.path(), shared, 300);
    ASSERT_TRUE(app->waitForFinished(120000));
    const QString out = QString::fromUtf8(app->readAll());
    EXPECT_EQ(app->exitCode(), 1) << out.toStdString();
    EXPECT_TRUE(out.contains("Zelvora ne peut pas démarrer : " + c.message)) << out.toStdString();
    EXPECT_FALSE(out.contains("initialRoute")) << out.toStdString();
    EXPECT_EQ(tree(shared), before);
    EXPECT_TRUE(test::fileBytes(mine()) == std::string(8192, 'm')) << "the user's file was written";
  }
  SKIP_ROWS_NEEDING_ROOT(passedOver);
}

}  // namespace
}  // namespace zelvora
