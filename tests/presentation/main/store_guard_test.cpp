// The guard of the local database: how a check's end is read, a healthy store opened after
// crashes, a killed check taken for an interruption, and the changes not yet sent carried out
// of a refused store. The start-up cases run the real binary.
#include <gtest/gtest.h>
#include <lmdb.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xxhash.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/clean_close.h"
#include "app/single_start.h"
#include "app/store_guard.h"
#include "domain/models/client.h"
#include "domain/models/structure.h"
#include "domain/models/user_account.h"
#include "domain/providers/pending_changes.h"
#include "domain/store/client_schema.h"
#include "domain/store/local_database.h"
#include "domain/store/pending_change.h"
#include "domain/store/presence_schema.h"
#include "platform/objectdb/disk_error.h"
#include "platform/objectdb/file_check.h"
#include "platform/objectdb/type_layout.h"
#include "support/damaged_record.h"
#include "support/raw_store.h"
#include "support/run_app.h"
#include "support/scratch_disk.h"
#include "support/temp_dir.h"
#include "support/writer_process.h"

namespace zelvora {
namespace {

// What the offer to set a refused store aside says of its 2 changes not yet sent: carried,
// counted but unreadable, or not even counted.
const QString kTwoCarried = QStringLiteral(
    "Elle contient 2 modifications pas encore envoyées : elles seront reprises dans la nouvelle "
    "base et envoyées à la prochaine synchronisation.");
const QString kTwoUnread = QStringLiteral(
    "Elle contient 2 modifications pas encore envoyées, qui ne peuvent pas être lues : elles "
    "resteront dans le fichier mis de côté et ne seront pas envoyées.");
const QString kNoneRead = QStringLiteral(
    "Si elle contient des modifications pas encore envoyées, elles ne peuvent pas être lues : "
    "elles resteront dans le fichier mis de côté et ne seront pas envoyées.");
const QString kNoneHeld =
    QStringLiteral("Elle ne contient aucune modification pas encore envoyée.");

// Returns once a change made now gives `file` a later change time than it has: file times move
// with the kernel's coarse clock.
void pastFileTimes(const std::filesystem::path& file) {
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  const auto later = [](const timespec& a, const timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
  };
  timespec now{};
  do {
    QThread::yieldCurrentThread();
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
  } while (!later(now, st.st_ctim) || !later(now, st.st_mtim));
}

// A program that ends as `body` says, standing in for the check's child.
QString script(const std::filesystem::path& dir, const std::string& name, const std::string& body) {
  const std::filesystem::path file = dir / name;
  std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
  ::chmod(file.c_str(), 0700);
  return QString::fromStdString(file.string());
}

TEST(StoreGuardTest, ACheckIsReadByHowItsChildEnded) {
  test::TempDir dir;
  const std::filesystem::path file = dir.path() / "zelvora.mdb";
  std::ofstream(file) << "x";
  enum class Read { kPassed, kFailed, kInterrupted, kDiskFull };
  const struct {
    const char* body;
    Read read;
  } cases[] = {
      {"exit 0", Read::kPassed},
      {"exit 1", Read::kFailed},
      {"kill -SEGV $$", Read::kFailed},
      {"kill -BUS $$", Read::kFailed},
      {"kill -ABRT $$", Read::kFailed},
      {"kill -ILL $$", Read::kFailed},
      {"kill -TRAP $$", Read::kFailed},
      {"kill -SYS $$", Read::kFailed},
      {"kill -KILL $$", Read::kInterrupted},
      {"kill -TERM $$", Read::kInterrupted},
      {"kill -HUP $$", Read::kInterrupted},
      {"exit 2", Read::kDiskFull},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    const QString program = script(dir.path(), "check-" + std::to_string(n++), c.body);
    Read read = Read::kPassed;
    try {
      store_guard::checkInChild(program, file);
    } catch (const store_guard::CheckFailed&) {
      read = Read::kFailed;
    } catch (const store_guard::CheckInterrupted&) {
      read = Read::kInterrupted;
    } catch (const objectdb::DiskFullError&) {
      read = Read::kDiskFull;
    }
    EXPECT_EQ(read, c.read);
  }
}

TEST(StoreGuardTest, ALongCheckShowsThatTheDatabaseIsBeingChecked) {
  test::TempDir dir;
  const std::filesystem::path file = dir.path() / "zelvora.mdb";
  std::ofstream(file) << "x";
  QStringList shown;
  QTimer probe;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* label = qobject_cast<QLabel*>(w); label && label->isVisible()) shown << label->text();
    }
  });
  probe.start(50);
  store_guard::checkInChild(script(dir.path(), "slow", "sleep 1.5"), file);
  probe.stop();
  EXPECT_TRUE(shown.contains("Vérification de la base de données…")) << shown.join('|').toStdString();
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* label = qobject_cast<QLabel*>(w)) {
      EXPECT_FALSE(label->isVisible());
    }
  }
}

// Records of a refused store that the backend has not accepted go into a new store, with their
// marks, to be sent at the next synchronisation.
TEST(StoreGuardTest, TheChangesNotYetSentAreCarriedIntoANewStore) {
  test::TempDir dir;
  {
    auto db = store::openLocalDatabase(dir.path());
    Client sent{.id = 1, .nomComplet = "Envoyé"};
    Client kept{.id = 2, .nomComplet = "Awa"};
    Structure structure{.id = 7, .name = "Atelier"};
    db->write([&](objectdb::WriteTxn& txn) {
      db->collection<Client>().put(txn, sent);
      db->collection<Client>().put(txn, kept);
      db->collection<Structure>().put(txn, structure);
      PendingChanges::mark(txn, Client::kClassName, 2);
      PendingChanges::mark(txn, Structure::kClassName, 7);
      // A mark whose record is gone cannot be carried.
      PendingChanges::mark(txn, Client::kClassName, 99);
    });
  }
  const std::filesystem::path file = store::localDatabaseFile(dir.path());
  const std::filesystem::path folder = dir.path() / "carried";
  ASSERT_EQ(store_guard::runCarry(file.c_str(), folder.c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(folder / "source"));
  auto carried = store::openLocalDatabase(folder);
  EXPECT_FALSE(carried->collection<Client>().get(1));
  ASSERT_TRUE(carried->collection<Client>().get(2));
  EXPECT_EQ(carried->collection<Client>().get(2)->nomComplet, "Awa");
  EXPECT_EQ(carried->collection<Structure>().get(7)->name, "Atelier");
  carried->read([&](const objectdb::Txn& txn) {
    EXPECT_EQ(PendingChanges::of(txn, Client::kClassName).size(), 1u);
    EXPECT_TRUE(PendingChanges::versionOf(txn, Client::kClassName, 2));
    EXPECT_TRUE(PendingChanges::versionOf(txn, Structure::kClassName, 7));
  });
  std::ifstream count(folder / "carried");
  std::size_t pending = 0;
  std::size_t copied = 0;
  count >> pending >> copied;
  EXPECT_EQ(pending, 3u);
  EXPECT_EQ(copied, 2u);
}

// The real binary on a signed-in store of its own folders, kept running until it ends.
class GuardedStartTest : public ::testing::Test {
 protected:
  std::filesystem::path dataHome() const { return dataHome_.empty() ? dir_.path() / "data" : dataHome_; }
  std::filesystem::path dataDir() const { return dataHome() / "Zelvora" / "Zelvora"; }
  std::filesystem::path file() const { return store::localDatabaseFile(dataDir()); }

  // `dated`: each client changed a second after the one before, so each has a key of its own in
  // the clients' list index.
  // `also`: more written in the same transaction.
  void seed(int clients, bool dated = false,
            const std::function<void(objectdb::ObjectDb&, objectdb::WriteTxn&)>& also = {}) {
    std::filesystem::create_directories(dataDir());
    auto db = store::openLocalDatabase(dataDir());
    Structure s{.id = 7, .name = "Atelier"};
    UserAccount u{.id = 3, .structureId = 7, .firstName = "Awa", .role = UserRole::MANAGER};
    std::vector<Client> many;
    for (int n = 0; n < clients; ++n) {
      many.push_back({.id = 100 + n, .structureId = 7, .nomComplet = "Client " + std::to_string(n)});
      if (dated) many.back().updateAt = DateTime::utc(2024, 1, 1).addSeconds(n);
    }
    db->write([&](objectdb::WriteTxn& txn) {
      db->collection<Structure>().put(txn, s);
      db->collection<UserAccount>().put(txn, u);
      db->collection<Client>().putAll(txn, many);
      if (also) also(*db, txn);
    });
    db->close();
    signIn();
  }

  // The preferences of the account seed() stores, signed in.
  void signIn() {
    QSettings prefs(QString::fromStdString((dir_.path() / "config/Zelvora/Zelvora.ini").string()),
                    QSettings::IniFormat);
    prefs.setValue("currentStructureId", 7);
    prefs.setValue("userAccountId", 3);
  }

  std::size_t storedClients() {
    auto db = store::openLocalDatabase(dataDir());
    return db->collection<Client>().getAll().size();
  }

  // Starts the application; its failure messages close after `closeAfterMs`.
  std::unique_ptr<QProcess> start(int closeAfterMs) {
    return test::startApp(ZELVORA_APP_PATH, dir_.path(), dataHome(), closeAfterMs);
  }

  // `zelvora --check-store <file>` run by hand: its exit code.
  int checkStore() {
    QProcess check;
    check.start(QString::fromUtf8(ZELVORA_APP_PATH),
                {store_guard::kCheckArgument, QString::fromStdString(file().string())});
    EXPECT_TRUE(check.waitForFinished(120000));
    return check.exitCode();
  }

  // One start that closes its messages after `closeAfterMs` (300 ms), run to its end: its exit
  // code, its output in output_ (-1 when it did not end normally).
  int runToEnd(int closeAfterMs = 300) {
    output_.clear();
    auto app = start(closeAfterMs);
    if (!app->waitForFinished(120000)) return -1;
    output_ += QString::fromUtf8(app->readAll());
    return app->exitStatus() == QProcess::NormalExit ? app->exitCode() : -1;
  }

  // Two plain starts that each open the shop on its home page, with no offer.
  void expectTwoStartsHome() {
    for (int start = 1; start <= 2; ++start) {
      EXPECT_EQ(runToEnd(), 0) << output_.toStdString();
      EXPECT_TRUE(output_.contains("initialRoute /comptabilite\n")) << output_.toStdString();
      EXPECT_FALSE(output_.contains("repartir d'une base vide")) << output_.toStdString();
    }
  }

  // Reads the application's output until `until` holds of it (or it ends, or two minutes pass).
  bool readUntil(QProcess& app, const std::function<bool(const QString&)>& until) {
    QElapsedTimer since;
    since.start();
    while (since.elapsed() < 120000) {
      output_ += QString::fromUtf8(app.readAll());
      if (until(output_)) return true;
      if (app.state() == QProcess::NotRunning) return false;
      app.waitForReadyRead(20);
    }
    return false;
  }

  // The start is complete: `starts` start pages written and the start's mark gone.
  bool readyAfter(QProcess& app, int starts) {
    return readUntil(app, [&](const QString& out) {
      return out.count("initialRoute /comptabilite\n") >= starts &&
             !std::filesystem::exists(store_guard::startMark(dataDir()));
    });
  }

  // The files beside the store.
  std::set<std::string> filesBeside() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  // `bytes` as the store of a fresh data folder, as after a clean end: no lock file beside it.
  void plantInFreshFolder(const std::string& bytes) {
    std::filesystem::remove_all(dataDir());
    std::filesystem::create_directories(dataDir());
    test::writeBytes(file(), bytes);
  }

  // `zelvora --check-store` that makes no file beside the store: its exit code.
  int checkStoreMakingNoFile() {
    const std::set<std::string> before = filesBeside();
    const int code = checkStore();
    EXPECT_EQ(filesBeside(), before);
    return code;
  }

  // The application's process, once it catches crash signals.
  bool catchesCrashes(QProcess& app) {
    QElapsedTimer since;
    since.start();
    while (since.elapsed() < 60000 && app.state() != QProcess::NotRunning) {
      QFile status(QStringLiteral("/proc/%1/status").arg(app.processId()));
      if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
          if (line.startsWith("SigCgt:") &&
              (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGSEGV - 1) & 1)) {
            return true;
          }
        }
      }
      QThread::msleep(1);
    }
    return false;
  }

  // The pid of the application's check child, once seen running.
  std::optional<pid_t> checkChildOf(QProcess& app) {
    const QString parent = QString::number(app.processId());
    QElapsedTimer since;
    since.start();
    while (app.state() != QProcess::NotRunning && since.elapsed() < 60000) {
      for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + pid + "/stat");
        QFile cmdline("/proc/" + pid + "/cmdline");
        if (!stat.open(QIODevice::ReadOnly) || !cmdline.open(QIODevice::ReadOnly)) continue;
        const QStringList fields = QString::fromUtf8(stat.readAll()).section(')', 1).split(' ');
        if (fields.size() > 2 && fields[2] == parent &&
            cmdline.readAll().contains(store_guard::kCheckArgument)) {
          return pid.toInt();
        }
      }
    }
    return std::nullopt;
  }

  test::TempDir dir_;
  std::filesystem::path dataHome_;  // none: in dir_
  QString output_;
};

// A crash after a complete start restarts the application, which checks the store and opens
// it; a second crash soon after ends it with a plain message. The store is never refused, and
// the next start opens it with every record.
TEST_F(GuardedStartTest, CrashesNeverRefuseAHealthyStore) {
  seed(500);
  auto app = start(15000);
  ASSERT_TRUE(readyAfter(*app, 1)) << output_.toStdString();
  ::kill(static_cast<pid_t>(app->processId()), SIGSEGV);
  ASSERT_TRUE(readyAfter(*app, 2)) << output_.toStdString();
  EXPECT_TRUE(output_.contains("The database passed its check")) << output_.toStdString();
  ::kill(static_cast<pid_t>(app->processId()), SIGABRT);
  ASSERT_TRUE(app->waitForFinished(120000));
  output_ += QString::fromUtf8(app->readAll());
  EXPECT_EQ(app->exitStatus(), QProcess::NormalExit) << output_.toStdString();
  EXPECT_EQ(app->exitCode(), 1);
  EXPECT_TRUE(output_.contains("Zelvora s'est arrêté de façon inattendue")) << output_.toStdString();
  EXPECT_FALSE(output_.contains("ne peut pas être ouverte")) << output_.toStdString();
  EXPECT_TRUE(std::filesystem::exists(store_guard::startMark(dataDir())));

  EXPECT_EQ(runToEnd(), 0) << output_.toStdString();
  EXPECT_TRUE(output_.contains("The database passed its check")) << output_.toStdString();
  EXPECT_TRUE(output_.contains("initialRoute /comptabilite\n")) << output_.toStdString();
  EXPECT_EQ(storedClients(), 500u);
}

// A check ended by SIGKILL says nothing of the store: the start says it was interrupted, offers
// nothing, and the next start checks the store again and opens it.
TEST_F(GuardedStartTest, ACheckKilledBySignalIsAnInterruptionNotDamage) {
  seed(20000);
  bool killed = false;
  // The check is short: a few tries find it running.
  for (int attempt = 0; attempt < 8 && !killed; ++attempt) {
    store_guard::markStart(dataDir());
    output_.clear();
    auto app = start(300);
    if (const std::optional<pid_t> check = checkChildOf(*app)) killed = ::kill(*check, SIGKILL) == 0;
    ASSERT_TRUE(app->waitForFinished(120000));
    output_ += QString::fromUtf8(app->readAll());
    if (!killed) continue;
    EXPECT_EQ(app->exitCode(), 1) << output_.toStdString();
    EXPECT_TRUE(output_.contains("a été interrompue")) << output_.toStdString();
    EXPECT_FALSE(output_.contains("Mettre de côté")) << output_.toStdString();
    EXPECT_FALSE(output_.contains("repartir d'une base vide")) << output_.toStdString();
  }
  ASSERT_TRUE(killed) << "the check was never seen running";
  EXPECT_TRUE(std::filesystem::exists(store_guard::startMark(dataDir())));
  EXPECT_EQ(runToEnd(), 0) << output_.toStdString();
  EXPECT_TRUE(output_.contains("The database passed its check")) << output_.toStdString();
  EXPECT_EQ(storedClients(), 20000u);
}

// An account the preferences name but the store does not give back has the store checked; a
// store that passes leads to the sign-in page.
TEST_F(GuardedStartTest, AMissingSignedInAccountHasTheStoreChecked) {
  seed(10);
  store::openLocalDatabase(dataDir())->collection<UserAccount>().remove(3);
  EXPECT_EQ(runToEnd(), 0) << output_.toStdString();
  EXPECT_TRUE(output_.contains("The database passed its check")) << output_.toStdString();
  EXPECT_TRUE(output_.contains("initialRoute /login\n")) << output_.toStdString();
  EXPECT_EQ(storedClients(), 10u);
}

// Free-list and database-record damage that LMDB itself never notices fails `--check-store`, and
// is found by the check that follows an unfinished start: each start is refused with a message (never a signal), the file
// is left as it was, and the offer counts the changes not yet sent. The healthy copy opens.
TEST_F(GuardedStartTest, FreeListAndDatabaseRecordDamageIsRefusedByTheCheck) {
  seed(3000);
  {
    // Later writes leave pages on the free list; two changes wait to be sent.
    auto db = store::openLocalDatabase(dataDir());
    for (int n = 0; n < 3; ++n) {
      Client c{.id = 100 + n, .structureId = 7, .nomComplet = "Modifié " + std::to_string(n)};
      db->collection<Client>().put(c);
    }
    db->collection<Client>().remove(150);
    db->write([&](objectdb::WriteTxn& txn) {
      PendingChanges::mark(txn, Client::kClassName, 100);
      PendingChanges::mark(txn, Client::kClassName, 101);
    });
  }
  const test::RawStore healthy(test::fileBytes(file()));
  using Damage = std::function<void(test::RawStore&)>;
  const auto freeNames = [](std::function<std::uint64_t(const test::RawStore&)> page) -> Damage {
    return [page](test::RawStore& s) { s.put64(s.freeEntry(), page(s)); };
  };
  const struct {
    const char* name;
    Damage damage;
    QString offer = kTwoCarried;
  } cases[] = {
      {"free list names a client leaf",
       freeNames([](const test::RawStore& s) { return s.firstLeaf(s.root("o/Client")); })},
      {"free list names the clients' root",
       freeNames([](const test::RawStore& s) { return s.root("o/Client"); })},
      {"free list names a meta page", freeNames([](const test::RawStore&) { return 1; })},
      {"free list names the main tree's root", freeNames([](const test::RawStore& s) {
         return s.u64(s.meta() + test::RawStore::kMainDb + test::RawStore::kRoot);
       })},
      {"a bit flipped in a free page number",
       [](test::RawStore& s) { s.put64(s.freeEntry(), s.u64(s.freeEntry()) ^ 4); }},
      {"two databases' roots swapped",
       [](test::RawStore& s) { s.swapRoots("o/Client", "i/Client/structureId"); },
       kTwoUnread},
      {"a wrong entry count",
       [](test::RawStore& s) {
         const std::size_t at = s.record("o/Client") + test::RawStore::kEntries;
         s.put64(at, s.u64(at) + 1);
       }},
      {"a wrong depth",
       [](test::RawStore& s) {
         const std::size_t at = s.record("o/Client") + test::RawStore::kDepth;
         const std::uint16_t depth = static_cast<std::uint16_t>(s.u16(at) + 1);
         std::memcpy(s.bytes.data() + at, &depth, 2);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::RawStore damaged = healthy;
    c.damage(damaged);
    test::writeBytes(file(), damaged.bytes);
    EXPECT_EQ(checkStore(), 1);
    for (int start = 1; start <= 2; ++start) {
      store_guard::markStart(dataDir());
      EXPECT_EQ(runToEnd(), 1) << output_.toStdString();
      EXPECT_TRUE(output_.contains("ne peut pas être ouverte")) << output_.toStdString();
      // Counted, and carried where their records can be read.
      EXPECT_TRUE(output_.contains(c.offer)) << output_.toStdString();
      EXPECT_TRUE(test::fileBytes(file()) == damaged.bytes) << "the refused file was written";
    }
  }
  test::writeBytes(file(), healthy.bytes);
  EXPECT_EQ(checkStore(), 0);
  store_guard::markStart(dataDir());
  EXPECT_EQ(runToEnd(), 0) << output_.toStdString();
  EXPECT_EQ(storedClients(), 2999u);
}

// Damage planted while the program was closed, in a fresh data folder after a clean end: the
// first start reads the pages before it writes and refuses the store as it is, with the offer.
// `--check-store` fails each copy and makes no file beside the store.
TEST_F(GuardedStartTest, DamagePlantedWhileClosedIsRefusedByThePlainStart) {
  seed(5000);
  const test::RawStore healthy(test::fileBytes(file()));
  using Damage = std::function<void(test::RawStore&)>;
  const struct {
    const char* name;
    Damage damage;
  } cases[] = {
      {"a free-list entry naming a live client page",
       [](test::RawStore& s) { s.put64(s.freeEntry(), s.firstLeaf(s.root("o/Client"))); }},
      {"the newest meta page's transaction id one bit off",
       [](test::RawStore& s) {
         const std::size_t at = s.meta() + test::RawStore::kTxnId;
         s.put64(at, s.u64(at) ^ 1);
       }},
      {"a page flag never written on the main tree's root",
       [](test::RawStore& s) {
         s.bytes[s.pageAt(s.u64(s.meta() + test::RawStore::kMainDb + test::RawStore::kRoot)) +
                 10] |= 0x10;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::RawStore damaged = healthy;
    c.damage(damaged);
    plantInFreshFolder(damaged.bytes);
    EXPECT_EQ(checkStoreMakingNoFile(), 1);
    ASSERT_FALSE(store_guard::lastStartUnfinished(dataDir()));
    EXPECT_EQ(runToEnd(), 1) << output_.toStdString();
    EXPECT_TRUE(output_.contains("ne peut pas être ouverte")) << output_.toStdString();
    EXPECT_TRUE(output_.contains("repartir d'une base vide")) << output_.toStdString();
    EXPECT_TRUE(test::fileBytes(file()) == damaged.bytes) << "the refused file was written";
  }
}

// Damage inside what the records rebuild, planted while the program is closed: one bit of a key
// of the clients' list index, that index's key flags, the clients' id table swapped with an
// index. The next start, in a fresh folder (the page walk) or after a clean close (the whole
// check), refuses nothing: it drops and rebuilds them, and opens every client, the list in its
// order. `--check-store` then passes the store.
TEST_F(GuardedStartTest, DamageInAnIndexPlantedWhileClosedIsRebuiltAtTheNextStart) {
  seed(5000, true);
  ASSERT_EQ(runToEnd(), 0) << output_.toStdString();
  const test::RawStore healthy(test::fileBytes(file()));
  using Damage = std::function<void(test::RawStore&)>;
  const Damage keyBit = [](test::RawStore& s) {
    // A key in the middle of a leaf, its change time's first byte one bit off.
    const std::uint64_t root = s.root("x/Client/list");
    ASSERT_TRUE(s.isBranch(root));
    const std::uint64_t leaf = s.child(root, s.keys(root) / 2);
    s.bytes[s.node(leaf, s.keys(leaf) / 2) + 8 + 9] ^= char(0x80);
  };
  const struct {
    const char* name;
    Damage damage;
    bool closedCleanly;
  } cases[] = {
      {"one bit of a key of the clients' list index", keyBit, false},
      {"the same after a clean close", keyBit, true},
      {"the clients' list index's key flags",
       [](test::RawStore& s) { s.bytes[s.record("x/Client/list") + 4] ^= MDB_INTEGERKEY; }, false},
      {"the clients' id table and an index swapped",
       [](test::RawStore& s) { s.swapRoots("c/Client", "i/Client/structureId"); },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::RawStore damaged = healthy;
    c.damage(damaged);
    if (c.closedCleanly) {
      plantInFreshFolder(healthy.bytes);
      ASSERT_EQ(runToEnd(), 0) << output_.toStdString();
      ASSERT_TRUE(std::filesystem::exists(store_guard::cleanCloseRecord(file())));
      std::fstream out(file(), std::ios::binary | std::ios::in | std::ios::out);
      out.write(damaged.bytes.data(), static_cast<std::streamsize>(damaged.bytes.size()));
    } else {
      plantInFreshFolder(damaged.bytes);
    }
    EXPECT_EQ(runToEnd(), 0) << output_.toStdString();
    EXPECT_TRUE(output_.contains("is damaged: rebuilt from the records")) << output_.toStdString();
    EXPECT_TRUE(output_.contains("initialRoute /comptabilite\n")) << output_.toStdString();
    EXPECT_FALSE(output_.contains("repartir d'une base vide")) << output_.toStdString();
    {
      auto db = store::openLocalDatabase(dataDir());
      const std::vector<Client> list =
          clients(*db).deleteAtIsNull().structureIdEqualTo(7).sortByUpdateAtDesc().findAll();
      ASSERT_EQ(list.size(), 5000u);
      EXPECT_EQ(list.front().id, 100 + 4999);
      EXPECT_EQ(list.back().id, 100);
      EXPECT_EQ(db->collection<Client>().getAll().size(), 5000u);
    }
    EXPECT_EQ(checkStore(), 0);
  }
}

// The damage table of the repair, through the real start: damage planted in a fresh folder while
// the program is closed; a start, a read, `--check-store`, a start. Each start ends normally (no
// signal, no crash) on the home page, every record that decodes is read back, the check passes
// after the repair, and the second start repairs nothing. `kept` is how many clients come back.
class DamageTableTest : public GuardedStartTest {
 protected:
  static constexpr int kClients = 300;
  using Damage = std::function<void(test::RawStore&)>;
  struct Row {
    const char* name;
    Damage damage;
    std::size_t kept = kClients;
  };

  // Two clients edited offline with names long enough for overflow pages of their own.
  static constexpr std::int64_t kLongA = 110;
  static constexpr std::int64_t kLongB = 111;
  static std::string longName(std::int64_t id) { return std::string(3000, id == kLongA ? 'A' : 'B'); }

  // The healthy store is built once for the whole table, then planted by each row.
  void SetUp() override {
    if (healthyBytes().empty()) {
      seed(kClients, true, [](objectdb::ObjectDb& db, objectdb::WriteTxn& txn) {
        for (const std::int64_t id : {kLongA, kLongB}) {
          Client c{.id = id, .structureId = 7, .nomComplet = longName(id),
                   .updateAt = DateTime::utc(2024, 1, 1).addSeconds(int(id - 100))};
          db.collection<Client>().put(txn, c);
          PendingChanges::mark(txn, Client::kClassName, id);
        }
      });
      ASSERT_EQ(runToEnd(), 0) << output_.toStdString();
      // The healthy store's walk finds nothing to repair.
      const objectdb::FilePages pages = objectdb::checkFilePages(file());
      ASSERT_TRUE(pages.toRebuild.empty() && pages.toSalvage.empty() && pages.entriesOff.empty());
      healthyBytes() = test::fileBytes(file());
    } else {
      signIn();
    }
    healthy_ = test::RawStore(healthyBytes());
  }

  static std::string& healthyBytes() {
    static std::string bytes;
    return bytes;
  }

  // The healthy store with clients 100, 101 and 102 changed and not yet sent.
  std::string withThreeUnsent() {
    return changed([](objectdb::ObjectDb& db) {
      db.write([&](objectdb::WriteTxn& txn) {
        for (const std::int64_t id : {100, 101, 102}) {
          PendingChanges::mark(txn, Client::kClassName, id);
        }
      });
    });
  }

  // Each file planted in a data folder of its own and started once, a few at a time: each
  // start's exit code (-1: it did not end normally) and output, and its folder.
  struct Started {
    int code = -1;
    QString output;
    std::filesystem::path dataDir;
  };
  std::vector<Started> startEach(const std::vector<std::string>& files) {
    std::vector<Started> out(files.size());
    constexpr std::size_t kAtOnce = 4;
    for (std::size_t first = 0; first < files.size(); first += kAtOnce) {
      std::vector<std::unique_ptr<QProcess>> apps;
      for (std::size_t i = first; i < std::min(files.size(), first + kAtOnce); ++i) {
        const std::filesystem::path home = dir_.path() / ("home-" + std::to_string(i));
        out[i].dataDir = home / "Zelvora" / "Zelvora";
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(out[i].dataDir);
        test::writeBytes(store::localDatabaseFile(out[i].dataDir), files[i]);
        // Its own preferences too: the starts run side by side.
        std::filesystem::copy(dir_.path() / "config", home / "config",
                              std::filesystem::copy_options::recursive);
        apps.push_back(test::startApp(ZELVORA_APP_PATH, home, home, 300));
      }
      for (std::size_t j = 0; j < apps.size(); ++j) {
        Started& started = out[first + j];
        if (apps[j]->waitForFinished(120000) && apps[j]->exitStatus() == QProcess::NormalExit) {
          started.code = apps[j]->exitCode();
        }
        started.output = QString::fromUtf8(apps[j]->readAll());
      }
    }
    return out;
  }

  void expectRepaired(const Row& row, const std::string& bytes) {
    SCOPED_TRACE(row.name);
    plantInFreshFolder(bytes);
    EXPECT_EQ(runToEnd(), 0) << output_.toStdString();
    EXPECT_TRUE(output_.contains("rebuilt from") || output_.contains("put back") ||
                output_.contains("cannot be read"))
        << "nothing repaired\n" << output_.toStdString();
    EXPECT_TRUE(output_.contains("initialRoute /comptabilite\n")) << output_.toStdString();
    EXPECT_FALSE(output_.contains("repartir d'une base vide")) << output_.toStdString();
    EXPECT_FALSE(output_.contains("left entries to rebuild")) << output_.toStdString();
    EXPECT_EQ(storedClients(), row.kept);
    EXPECT_EQ(checkStore(), 0);
    {
      // Edits of the clients about the middle of the list keep it whole.
      auto db = store::openLocalDatabase(dataDir());
      for (int n = kClients / 2 - 4; n < kClients / 2 + 4; ++n) {
        Client c{.id = 100 + n, .structureId = 7, .nomComplet = "Edited " + std::to_string(n),
                 .updateAt = DateTime::utc(2024, 1, 1).addSeconds(n)};
        db->collection<Client>().put(c);
      }
    }
    EXPECT_EQ(checkStore(), 0);
    EXPECT_EQ(runToEnd(), 0) << output_.toStdString();
    EXPECT_TRUE(output_.contains("initialRoute /comptabilite\n")) << output_.toStdString();
    for (const char* again : {"damaged", "did not match", "written afresh"}) {
      EXPECT_FALSE(output_.contains(again)) << again << "\n" << output_.toStdString();
    }
    EXPECT_EQ(storedClients(), row.kept);
  }

  // The file as `change` leaves the healthy store, written through the store's own API.
  std::string changed(const std::function<void(objectdb::ObjectDb&)>& change) {
    plantInFreshFolder(healthy_.bytes);
    {
      auto db = store::openLocalDatabase(dataDir());
      change(*db);
    }
    return test::fileBytes(file());
  }

  // Where the first leaf node of the tree whose root is `root` whose key `matches` lies.
  template <typename Matches>
  static std::size_t leafNode(const test::RawStore& s, std::uint64_t root, Matches matches) {
    std::vector<std::uint64_t> pending{root};
    while (!pending.empty()) {
      const std::uint64_t pgno = pending.back();
      pending.pop_back();
      for (std::size_t i = 0; i < s.keys(pgno); ++i) {
        if (s.isBranch(pgno)) {
          pending.push_back(s.child(pgno, i));
          continue;
        }
        const std::size_t n = s.node(pgno, i);
        if (matches(std::string_view(s.bytes.data() + n + 8, s.u16(n + 6)))) return n;
      }
    }
    ADD_FAILURE() << "no such key";
    return 0;
  }

  // Where the leaf node of the object of `id` lies in `db` (its key ends with the id).
  static std::size_t nodeOf(const test::RawStore& s, const std::string& db, std::int64_t id) {
    std::string idKey(8, '\0');
    const std::uint64_t u = std::uint64_t(id) ^ 0x8000000000000000ULL;
    for (int i = 0; i < 8; ++i) idKey[std::size_t(i)] = char(u >> (56 - 8 * i));
    return leafNode(s, s.root(db), [&](std::string_view key) { return key.ends_with(idKey); });
  }

  // Where the leaf node of `key` lies in the tree whose root is `root`.
  static std::size_t nodeOf(const test::RawStore& s, std::uint64_t root, const std::string& key) {
    return leafNode(s, root, [&](std::string_view k) { return k == key; });
  }

  // Client `id` as the store holds it: its name, whether it is still to be sent, and whether the
  // start told that its change cannot be read.
  struct Held {
    std::optional<std::string> name;
    bool pending = false;
    bool told = false;
  };
  Held held(std::int64_t id) {
    Held out;
    auto db = store::openLocalDatabase(dataDir());
    if (const std::optional<Client> c = db->collection<Client>().get(id)) out.name = c->nomComplet;
    db->read([&](const objectdb::Txn& txn) {
      out.pending = PendingChanges::of(txn, Client::kClassName).contains(id);
    });
    out.told = output_.contains(QStringLiteral(
        "The change not yet sent of record %1 of \"Client\" cannot be read").arg(id));
    return out;
  }

  test::RawStore healthy_{std::string(2 * test::RawStore::kPage, '\0')};
};

// One field of the header of a leaf node of the clients' objects: the node is read through the
// room its page gives it. A key size, the flags or the value size off: every client comes back,
// its value read from its room where that decodes. Its offset in the page off: the nodes read
// one after another as they lie, every client comes back.
TEST_F(DamageTableTest, ANodeHeaderOffInTheClientsObjectsIsReadThroughItsRoom) {
  const std::uint64_t root = healthy_.root("o/Client");
  ASSERT_TRUE(healthy_.isBranch(root));
  const std::uint64_t leaf = healthy_.firstLeaf(healthy_.child(root, healthy_.keys(root) / 2));
  const std::size_t node = healthy_.node(leaf, healthy_.keys(leaf) / 2);
  ASSERT_EQ(healthy_.u16(node + 6), 25) << "a place: the list's key of 17 bytes, then the id";
  const auto flip = [node](std::size_t at, unsigned char bit) -> Damage {
    return [node, at, bit](test::RawStore& s) { s.bytes[node + at] ^= char(bit); };
  };
  const Row rows[] = {
      {"key size 25 read as 24", flip(6, 0x01)},
      {"key size 25 read as 27", flip(6, 0x02)},
      {"key size 25 read as 29", flip(6, 0x04)},
      {"key size 25 read as 57", flip(6, 0x20)},
      {"key size past the page", flip(7, 0x10)},
      {"flags LMDB never writes", flip(4, 0x08)},
      {"an inline value flagged on overflow pages", flip(4, 0x01)},
      {"an inline value flagged as duplicates", flip(4, 0x04)},
      {"value size one bit off", flip(0, 0x02)},
      {"value size past the page", flip(2, 0x01)},
      // The node's bytes whole, the page's offset of it into another node.
      {"its offset into another node",
       [offset = healthy_.pageAt(leaf) + 16 + 2 * (healthy_.keys(leaf) / 2)](test::RawStore& s) {
         s.bytes[offset] ^= char(0x40);
       }},
  };
  for (const Row& row : rows) {
    test::RawStore damaged = healthy_;
    row.damage(damaged);
    expectRepaired(row, damaged.bytes);
  }
}

// A value on overflow pages whose node or run is off. A run that two nodes claim is given to
// neither: both are kept aside, their changes not yet sent told. A run still found (its own
// page's number or flags one bit off, or the node's number pointing at the free list while the
// run lies unclaimed) is kept aside with its bytes, and the change not yet sent put back. No
// client ever holds another's bytes.
TEST_F(DamageTableTest, AValueOnOverflowPagesIsNeverGivenToAnotherRecord) {
  const std::size_t a = nodeOf(healthy_, "o/Client", kLongA);
  const std::size_t b = nodeOf(healthy_, "o/Client", kLongB);
  ASSERT_EQ(healthy_.u16(a + 4), 1) << "on overflow pages";
  ASSERT_EQ(healthy_.u16(b + 4), 1) << "on overflow pages";
  const std::size_t numberOfA = a + 8 + healthy_.u16(a + 6);
  const std::uint64_t runA = healthy_.u64(numberOfA);
  const std::uint64_t runB = healthy_.u64(b + 8 + healthy_.u16(b + 6));
  const struct {
    Row row;
    bool bothAside = false;
  } rows[] = {
      {{"A's overflow page number set to B's run",
        [=](test::RawStore& s) { s.put64(numberOfA, runB); }, kClients - 2},
       true},
      {{"A's overflow page number set to the free list's page",
        [=](test::RawStore& s) {
          s.put64(numberOfA, s.u64(s.meta() + test::RawStore::kFreeDb + test::RawStore::kRoot));
        }}},
      {{"one bit of the page number on A's run",
        [=](test::RawStore& s) { s.bytes[s.pageAt(runA) + 1] ^= 0x01; }}},
      {{"one bit of the flags of A's run",
        [=](test::RawStore& s) { s.bytes[s.pageAt(runA) + 10] ^= 0x01; }}},
  };
  for (const auto& r : rows) {
    test::RawStore damaged = healthy_;
    r.row.damage(damaged);
    expectRepaired(r.row, damaged.bytes);
    SCOPED_TRACE(r.row.name);
    const Held heldA = held(kLongA);
    const Held heldB = held(kLongB);
    EXPECT_NE(heldA.name, longName(kLongB)) << "A holds B's bytes";
    if (r.bothAside) {
      for (const Held& h : {heldA, heldB}) {
        EXPECT_FALSE(h.name);
        EXPECT_TRUE(h.told) << output_.toStdString();
      }
    } else {
      EXPECT_EQ(heldA.name, longName(kLongA));
      EXPECT_TRUE(heldA.pending) << "sent at the next synchronisation";
      EXPECT_EQ(heldB.name, longName(kLongB));
      EXPECT_TRUE(heldB.pending);
    }
  }
}

// A node whose sizes are off while its bytes are whole keeps its record, read from its room and
// judged by the codec: each value-size bit of a client, the value size and a key size off
// together, and the lone node of the structure's objects (no other key to go by) with a key or
// value size off. The pad of a sub-page of the presences' index changed after a clean close: the
// walk finds the values' size off and the index is rebuilt.
TEST_F(DamageTableTest, ANodeWhoseSizesAreOffKeepsItsRecord) {
  const std::uint64_t root = healthy_.root("o/Client");
  const std::uint64_t leaf = healthy_.firstLeaf(healthy_.child(root, healthy_.keys(root) / 2));
  const std::size_t node = healthy_.node(leaf, healthy_.keys(leaf) / 2);
  const std::size_t lone = healthy_.node(healthy_.root("o/Structure"), 0);
  ASSERT_EQ(healthy_.keys(healthy_.root("o/Structure")), 1u);
  const auto flip = [](std::size_t at, unsigned char bit) -> Damage {
    return [at, bit](test::RawStore& s) { s.bytes[at] ^= char(bit); };
  };
  std::vector<Row> rows;
  std::vector<std::string> names;
  for (int bit = 2; bit <= 7; ++bit) names.push_back("value size bit " + std::to_string(bit));
  for (int bit = 2; bit <= 7; ++bit) {
    rows.push_back({names[std::size_t(bit - 2)].c_str(), flip(node, (unsigned char)(1u << bit))});
  }
  rows.push_back({"value size bit 0 and a key size bit", [=](test::RawStore& s) {
                    flip(node, 0x01)(s);
                    flip(node + 6, 0x02)(s);
                  }});
  rows.push_back({"the structure's lone node, key size one bit off", flip(lone + 6, 0x01)});
  rows.push_back({"the structure's lone node, key size one bit off the other way",
                  flip(lone + 6, 0x02)});
  rows.push_back({"the structure's lone node, value size one bit off", flip(lone, 0x02)});
  for (const Row& row : rows) {
    test::RawStore damaged = healthy_;
    row.damage(damaged);
    expectRepaired(row, damaged.bytes);
    SCOPED_TRACE(row.name);
    EXPECT_EQ(held(kLongA).name, longName(kLongA));
  }

  SCOPED_TRACE("the pad of a sub-page of the presences' index after a clean close");
  const std::string withPresences = changed([](objectdb::ObjectDb& db) {
    db.write([&](objectdb::WriteTxn& txn) {
      for (const std::int64_t id : {1, 2, 3}) {
        Presence p{.id = id, .structureId = 7, .userAccountId = 3, .dayId = id};
        db.collection<Presence>().put(txn, p);
      }
    });
  });
  plantInFreshFolder(withPresences);
  ASSERT_EQ(runToEnd(), 0) << output_.toStdString();
  ASSERT_TRUE(std::filesystem::exists(store_guard::cleanCloseRecord(file())));
  test::RawStore damaged(test::fileBytes(file()));
  const std::uint64_t index = damaged.root("i/Presence/userAccountId");
  ASSERT_FALSE(damaged.isBranch(index));
  const std::size_t dups = damaged.node(index, 0);
  ASSERT_EQ(damaged.u16(dups + 4), 4) << "the values in a sub-page";
  damaged.bytes[dups + 8 + damaged.u16(dups + 6) + 8] ^= 0x01;
  {
    std::fstream out(file(), std::ios::binary | std::ios::in | std::ios::out);
    out.write(damaged.bytes.data(), static_cast<std::streamsize>(damaged.bytes.size()));
  }
  EXPECT_EQ(runToEnd(), 0) << output_.toStdString();
  EXPECT_TRUE(output_.contains("is damaged: rebuilt from the records")) << output_.toStdString();
  EXPECT_EQ(checkStore(), 0) << "the index matches its records";
  auto db = store::openLocalDatabase(dataDir());
  EXPECT_GE(presences(*db).userAccountIdEqualTo(3).count(), 3u) << "the start may add its own";
}

// Two of the clients' derived databases damaged together (their roots one bit off, a leaf's
// flags, a free-list entry naming a page of each): both are dropped and rebuilt from the
// objects alone, every client under its own id. One entry's bits in whole pages (an id in the
// lists' index, a place in the id table): the walk finds the entries naming other places, the
// whole check and the mend rebuild them.
TEST_F(DamageTableTest, TwoDerivedDatabasesOfACollectionDamagedTogetherAreRebuiltWhole) {
  const auto rootBit = [](const char* a, const char* b) -> Damage {
    return [a, b](test::RawStore& s) {
      for (const char* db : {a, b}) {
        const std::size_t at = s.record(db) + test::RawStore::kRoot;
        s.put64(at, s.u64(at) ^ 1);
      }
    };
  };
  const Row rows[] = {
      {"the id table and the lists' index, roots one bit off",
       rootBit("c/Client", "x/Client/list")},
      {"the id table and the structure's index, roots one bit off",
       rootBit("c/Client", "i/Client/structureId")},
      {"the lists' and the structure's indexes, roots one bit off",
       rootBit("x/Client/list", "i/Client/structureId")},
      {"the id table and the lists' index, a leaf's flags each",
       [](test::RawStore& s) {
         for (const char* db : {"c/Client", "x/Client/list"}) {
           s.bytes[s.pageAt(s.firstLeaf(s.root(db))) + 10] |= 0x10;
         }
       }},
      // Pages whole, entries wrong: the walk adds up the places each one names.
      {"one bit of an id in the lists' index",
       [](test::RawStore& s) {
         const std::uint64_t leaf = s.firstLeaf(s.root("x/Client/list"));
         const std::size_t n = s.node(leaf, s.keys(leaf) / 2);
         s.bytes[n + 8 + s.u16(n + 6) + 7] ^= 0x01;
       }},
      {"one bit of a place in the id table",
       [](test::RawStore& s) {
         const std::uint64_t leaf = s.firstLeaf(s.root("c/Client"));
         const std::size_t n = s.node(leaf, s.keys(leaf) / 2);
         s.bytes[n + 8 + 8 + 12] ^= 0x01;
       }},
      {"a free-list entry naming a page of each",
       [](test::RawStore& s) {
         const std::size_t at = s.freeEntry();
         ASSERT_GE(s.u64(at - 8), 2u) << "the first free-list entry names one page";
         s.put64(at, s.firstLeaf(s.root("c/Client")));
         s.put64(at + 8, s.firstLeaf(s.root("x/Client/list")));
       }},
  };
  for (const Row& row : rows) {
    test::RawStore damaged = healthy_;
    row.damage(damaged);
    expectRepaired(row, damaged.bytes);
  }
  // The same on a store closed cleanly since: the whole check finds it.
  SCOPED_TRACE("after a clean close");
  plantInFreshFolder(healthy_.bytes);
  ASSERT_EQ(runToEnd(), 0) << output_.toStdString();
  test::RawStore damaged = healthy_;
  rows[0].damage(damaged);
  {
    std::fstream out(file(), std::ios::binary | std::ios::in | std::ios::out);
    out.write(damaged.bytes.data(), static_cast<std::streamsize>(damaged.bytes.size()));
  }
  EXPECT_EQ(runToEnd(), 0) << output_.toStdString();
  EXPECT_EQ(storedClients(), std::size_t(kClients));
  EXPECT_EQ(checkStore(), 0);
}

// What a repair keeps aside and the session's own tables. A change not yet sent that the mend
// set aside, whatever its key's shape: put back at the start where its bytes read as the client
// (still pending), else kept aside and told. One bit of the key of the structure's or the
// account's id-table entry: the start rebuilds it before it chooses the page, and opens signed in.
TEST_F(DamageTableTest, WhatWasSetAsideAndTheSessionsTablesComeBackAtTheStart) {
  constexpr std::int64_t kAside = 150;
  const auto setAside = [&](const test::AsideKey& key, bool readable) {
    return changed([&](objectdb::ObjectDb& db) {
      test::setAsideAs(db, "Client", kAside, key, readable);
      db.write([&](objectdb::WriteTxn& txn) {
        PendingChanges::mark(txn, Client::kClassName, kAside);
      });
    });
  };
  const auto placeShort = [](const std::string& p, const std::string&) {
    return p.substr(0, p.size() - 1);
  };
  const auto placeLong = [](const std::string& p, const std::string& b) {
    return p + b.substr(0, 1);
  };
  const auto bareId = [](const std::string& p, const std::string&) {
    return p.substr(p.size() - 8);
  };
  const auto keyBit = [](const char* db) -> Damage {
    return [db](test::RawStore& s) {
      const std::size_t n = s.node(s.firstLeaf(s.root(db)), 0);
      s.bytes[n + 8 + 7] ^= 0x01;
    };
  };
  const struct {
    Row row;
    std::function<std::string()> plant;
    bool told = false;
  } rows[] = {
      {{"a pending client kept aside one byte short"}, [&] { return setAside(placeShort, true); }},
      {{"a pending client kept aside one byte long"}, [&] { return setAside(placeLong, true); }},
      {{"a pending client kept aside under its bare id"}, [&] { return setAside(bareId, true); }},
      {{"an unreadable pending client kept aside one byte short", {}, kClients - 1},
       [&] { return setAside(placeShort, false); }, true},
      {{"one bit of the structure's id-table key"},
       [&] {
         test::RawStore s = healthy_;
         keyBit("c/Structure")(s);
         return s.bytes;
       }},
      {{"one bit of the account's id-table key"},
       [&] {
         test::RawStore s = healthy_;
         keyBit("c/UserAccount")(s);
         return s.bytes;
       }},
  };
  for (const auto& r : rows) {
    const std::string bytes = r.plant();
    expectRepaired(r.row, bytes);
    SCOPED_TRACE(r.row.name);
    auto db = store::openLocalDatabase(dataDir());
    db->read([&](const objectdb::Txn& txn) {
      EXPECT_EQ(PendingChanges::of(txn, Client::kClassName).contains(kAside),
                std::string(r.row.name).find("pending") != std::string::npos);
      EXPECT_EQ(db->setAside(txn).size(), r.told ? 1u : 0u);
    });
    if (r.told) {
      EXPECT_TRUE(output_.contains(
          "The change not yet sent of record 150 of \"Client\" cannot be read"))
          << output_.toStdString();
    } else if (std::string(r.row.name).find("pending") != std::string::npos) {
      EXPECT_TRUE(db->collection<Client>().get(kAside)) << "put back";
    }
  }
}

// The table of the changes not yet sent damaged (its record counting none, its leaf overwritten,
// its node count cut): the store is refused, and the offer never says it holds none.
TEST_F(DamageTableTest, ADamagedTableOfChangesNotYetSentIsNeverCountedAsEmpty) {
  const std::string marked = changed([](objectdb::ObjectDb& db) {
    db.write([&](objectdb::WriteTxn& txn) {
      for (const std::int64_t id : {100, 101, 102}) {
        PendingChanges::mark(txn, Client::kClassName, id);
      }
    });
  });
  const test::RawStore withMarks(marked);
  ASSERT_FALSE(withMarks.isBranch(withMarks.root("c/PendingChange")));
  const struct {
    const char* name;
    Damage damage;
  } rows[] = {
      {"its record counting no entry",
       [](test::RawStore& s) {
         s.put64(s.record("c/PendingChange") + test::RawStore::kEntries, 0);
       }},
      {"its leaf overwritten",
       [](test::RawStore& s) {
         const std::size_t at = s.pageAt(s.root("c/PendingChange"));
         std::fill_n(s.bytes.begin() + long(at) + 16, test::RawStore::kPage - 16, '\x5a');
       }},
      {"its node count cut to one",
       [](test::RawStore& s) {
         const std::size_t at = s.pageAt(s.root("c/PendingChange")) + 12;
         s.bytes[at] = 16 + 2;
         s.bytes[at + 1] = 0;
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    test::RawStore damaged = withMarks;
    row.damage(damaged);
    plantInFreshFolder(damaged.bytes);
    EXPECT_EQ(runToEnd(), 1) << output_.toStdString();
    EXPECT_TRUE(output_.contains("ne peut pas être ouverte")) << output_.toStdString();
    EXPECT_TRUE(output_.contains("Elle peut contenir des modifications pas encore envoyées"))
        << output_.toStdString();
    EXPECT_FALSE(output_.contains("aucune modification")) << output_.toStdString();
    EXPECT_TRUE(test::fileBytes(file()) == damaged.bytes) << "the refused file was written";
  }
}

// One bit of the store's catalogue planted while closed, on a shop with 3 changes not yet sent:
// the metadata's name, the key of the clients' order, the name of the table of those changes, a
// field's name, type, retired byte or slot in the clients' layout or in that of the unsent
// changes, the format value. Where the file shows what it was (a layout or the format by its
// proof), it is mended: after two starts every client reads whole with its name, and the 3
// changes wait to be sent. Where it does not (the table's name two bits off, a layout and its
// proof's copy both off), the store is refused with the offer, which never says it holds no
// change, and the file is left as it is.
TEST_F(DamageTableTest, ACatalogueEntryOffIsMendedFromTheFileOrTheStoreRefused) {
  const test::RawStore marked(withThreeUnsent());
  using Bits = std::vector<std::pair<std::size_t, unsigned char>>;
  const auto nameBits = [](const std::string& name, const Bits& bits) -> Damage {
    return [name, bits](test::RawStore& s) {
      const std::size_t key = s.record(name) - name.size();
      for (const auto& [at, bit] : bits) s.bytes[key + at] ^= char(bit);
    };
  };
  const auto metaKeyBit = [](const std::string& key, std::size_t at, unsigned char bit) -> Damage {
    return [key, at, bit](test::RawStore& s) {
      s.bytes[nodeOf(s, s.root("_meta"), key) + 8 + at] ^= char(bit);
    };
  };
  // A byte of the value of `key` in the metadata, `shift` bytes from the first `find` in it.
  const auto metaValueBit = [](const std::string& key, const std::string& find, long shift,
                               unsigned char bit) -> Damage {
    return [key, find, shift, bit](test::RawStore& s) {
      const std::size_t n = nodeOf(s, s.root("_meta"), key);
      ASSERT_EQ(s.u16(n + 4) & 1, 0) << "the value on overflow pages";
      const std::size_t value = n + 8 + s.u16(n + 6);
      const std::string_view held(s.bytes.data() + value, s.u16(n));
      const std::size_t at = held.find(find);
      ASSERT_NE(at, std::string_view::npos);
      ASSERT_GE(long(at) + shift, 0);
      s.bytes[std::size_t(long(value + at) + shift)] ^= char(bit);
    };
  };
  // A byte of the field `field` in the layout under `key`: `back` bytes before its name (a
  // field is its type, its retired byte, its slot, its name's length, its name).
  const auto fieldBit = [&](const std::string& key, const std::string& field, std::size_t back,
                            std::size_t at, unsigned char bit) -> Damage {
    return metaValueBit(key, field, long(at) - long(back), bit);
  };
  const auto nameField = [&](std::size_t back, std::size_t at, unsigned char bit) {
    return fieldBit("layout/c/Client", "nomComplet", back, at, bit);
  };
  const auto together = [](Damage a, Damage b) -> Damage {
    return [a, b](test::RawStore& s) {
      a(s);
      b(s);
    };
  };
  const QString mayHold = QStringLiteral("Elle peut contenir des modifications pas encore envoyées");
  const struct {
    const char* name;
    Damage damage;
    bool mended = true;
    QString offer = {};
  } rows[] = {
      {"the metadata's name one bit off", nameBits("_meta", {{2, 0x01}})},
      {"the metadata's name two bits off", nameBits("_meta", {{2, 0x01}, {3, 0x01}})},
      {"the key of the clients' order one bit off", metaKeyBit("held/Client", 10, 0x01)},
      {"the name of the table of unsent changes one bit off",
       nameBits("c/PendingChange", {{14, 0x01}})},
      {"a field's name in the clients' layout one bit off", nameField(0, 3, 0x20)},
      {"a field's type in the clients' layout one bit off", nameField(10, 0, 0x01)},
      // The descriptions are mended from their proofs.
      {"the retired byte of the clients' names in their layout", nameField(9, 0, 0x01)},
      {"the slot of the clients' names in their layout", nameField(8, 0, 0x01)},
      {"the retired byte of the record ids in the unsent changes' layout",
       fieldBit("layout/c/PendingChange", "recordId", 9, 0, 0x01)},
      {"slot bit 3 of the collections in the unsent changes' layout",
       fieldBit("layout/c/PendingChange", "collection", 8, 0, 0x08)},
      {"the format value one bit off", metaValueBit("format", "objectdb", 0, 0x02)},
      {"the name of the table of unsent changes two bits off",
       nameBits("c/PendingChange", {{13, 0x01}, {14, 0x01}}), false, mayHold},
      // Nothing proves the layout: the offer, which carries the changes of the other collections
      // alone, none read through that layout.
      {"the clients' layout and its proof's copy one bit off each",
       together(nameField(9, 0, 0x01), fieldBit("proof/layout/c/Client", "nomComplet", 8, 0, 0x01)),
       false, QStringLiteral("les autres ne peuvent pas être lues")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    test::RawStore damaged = marked;
    row.damage(damaged);
    plantInFreshFolder(damaged.bytes);
    if (!row.mended) {
      EXPECT_EQ(runToEnd(), 1) << output_.toStdString();
      EXPECT_TRUE(output_.contains("repartir d'une base vide")) << output_.toStdString();
      EXPECT_TRUE(output_.contains(row.offer)) << output_.toStdString();
      EXPECT_FALSE(output_.contains("aucune modification")) << output_.toStdString();
      EXPECT_TRUE(test::fileBytes(file()) == damaged.bytes) << "the refused file was written";
      continue;
    }
    expectTwoStartsHome();
    EXPECT_EQ(checkStore(), 0);
    auto db = store::openLocalDatabase(dataDir());
    std::size_t named = 0;
    for (const Client& c : db->collection<Client>().getAll()) {
      const bool isLong = *c.id == kLongA || *c.id == kLongB;
      named += c.nomComplet == (isLong ? longName(*c.id) : "Client " + std::to_string(*c.id - 100))
                   ? 1 : 0;
    }
    EXPECT_EQ(named, std::size_t(kClients));
    db->read([&](const objectdb::Txn& txn) {
      // The three marked here beside the fixture's two long ones.
      const PendingChanges::Versions pending = PendingChanges::of(txn, Client::kClassName);
      EXPECT_EQ(pending.size(), 5u);
      for (const std::int64_t id : {100, 101, 102, int(kLongA), int(kLongB)}) {
        EXPECT_TRUE(pending.contains(id)) << id;
      }
    });
  }
}

// Each bit of each field of the header of a node of the table of changes not yet sent (its
// value size's two halves, its flags, its key size), planted while closed: no start ends on a
// signal, and every change waits to be sent, or the start tells that it cannot be read, or the
// store is refused with the offer, which never says it holds none.
TEST_F(DamageTableTest, EachBitOfANodeHeaderOfTheUnsentChangesKeepsEveryChangeOrTellsIt) {
  const test::RawStore marked(withThreeUnsent());
  // Every change the store waits to send: its collection and record.
  const auto waiting = [](objectdb::ObjectDb& db) {
    std::set<std::pair<std::string, std::int64_t>> out;
    for (const PendingChange& c : db.collection<PendingChange>().getAll()) {
      out.emplace(c.collection.value_or(""), c.recordId.value_or(0));
    }
    return out;
  };
  plantInFreshFolder(marked.bytes);
  const auto before = waiting(*store::openLocalDatabase(dataDir()));
  ASSERT_GE(before.size(), 3u);
  const std::uint64_t leaf = marked.root("c/PendingChange");
  ASSERT_FALSE(marked.isBranch(leaf));
  const std::size_t node = marked.node(leaf, marked.keys(leaf) / 2);
  std::vector<std::string> files;
  std::vector<std::string> names;
  for (const std::size_t field : {0, 2, 4, 6}) {
    for (int bit = 0; bit < 16; ++bit) {
      test::RawStore damaged = marked;
      damaged.bytes[node + field + std::size_t(bit / 8)] ^= char(1 << (bit % 8));
      files.push_back(damaged.bytes);
      names.push_back("field at " + std::to_string(field) + ", bit " + std::to_string(bit));
    }
  }
  const std::vector<Started> started = startEach(files);
  for (std::size_t i = 0; i < started.size(); ++i) {
    SCOPED_TRACE(names[i]);
    const Started& s = started[i];
    ASSERT_NE(s.code, -1) << s.output.toStdString();
    if (s.code != 0) {
      EXPECT_TRUE(s.output.contains("repartir d'une base vide")) << s.output.toStdString();
      EXPECT_FALSE(s.output.contains("aucune modification")) << s.output.toStdString();
      continue;
    }
    EXPECT_TRUE(s.output.contains("initialRoute /comptabilite\n")) << s.output.toStdString();
    const bool told = s.output.contains("cannot be read");
    const auto after = waiting(*store::openLocalDatabase(s.dataDir));
    for (const auto& change : before) {
      EXPECT_TRUE(after.contains(change) || told)
          << change.first << " " << change.second << "\n" << s.output.toStdString();
    }
  }
}

// A client kept aside under its place cut one byte short (its bytes read), beside a pending
// client of the same block of ids whose own bytes, kept aside whole, do not read: the cut key
// names both, so it is never put back as the pending client, whose change is told and never
// sent with the other's bytes.
TEST_F(DamageTableTest, AKeyCutShortIsNeverPutBackAsAnotherPendingClient) {
  constexpr std::int64_t kCut = 120;
  constexpr std::int64_t kPending = 150;
  const std::string bytes = changed([&](objectdb::ObjectDb& db) {
    const test::AsideKey cutShort = [](const std::string& p, const std::string&) {
      return p.substr(0, p.size() - 1);
    };
    const test::AsideKey whole = [](const std::string& p, const std::string&) { return p; };
    test::setAsideAs(db, "Client", kCut, cutShort, true);
    test::setAsideAs(db, "Client", kPending, whole, false);
    db.write([&](objectdb::WriteTxn& txn) {
      PendingChanges::mark(txn, Client::kClassName, kPending);
    });
  });
  plantInFreshFolder(bytes);
  EXPECT_EQ(runToEnd(), 0) << output_.toStdString();
  EXPECT_TRUE(output_.contains("initialRoute /comptabilite\n")) << output_.toStdString();
  EXPECT_TRUE(output_.contains(
      "The change not yet sent of record 150 of \"Client\" cannot be read"))
      << output_.toStdString();
  EXPECT_FALSE(output_.contains("Record 150 of \"Client\" put back")) << output_.toStdString();
  auto db = store::openLocalDatabase(dataDir());
  EXPECT_FALSE(db->collection<Client>().get(kPending)) << "another client's bytes put back";
  db->read([&](const objectdb::Txn& txn) { EXPECT_EQ(db->setAside(txn).size(), 2u); });
}

// A record's own bytes: a value size off that still fills its node's room, an id at a place, a
// key cut short.

// The value size of a node one bit off, one byte short, while the node still fills its room (the
// byte LMDB pads a node with would be the value's last): the page walk cannot tell, and the
// record does not decode. The structure's and the account's lone nodes (the shop's session, no
// other node to go by), given a text where that gives the value the odd size this needs, and a
// client's node: each read from its room and proven by decoding; the
// shop opens signed in and the check passes.
TEST_F(DamageTableTest, AValueSizeOneShortWithinItsNodesRoomIsReadFromTheRoom) {
  // Whether bit 0 of the node's value size cuts its value by one byte within the same room.
  const auto shortensInRoom = [](const test::RawStore& s, std::size_t node) {
    const std::size_t size = s.u16(node) | std::size_t(s.u16(node + 2)) << 16;
    return s.u16(node + 4) == 0 && size % 2 == 1 && (8 + s.u16(node + 6) + size) % 2 == 0;
  };
  struct Plant {
    const char* name;
    std::string bytes;
    std::size_t node = 0;
    bool inRoom = true;
  };
  std::vector<Plant> plants;
  for (const bool account : {false, true}) {
    const char* db = account ? "o/UserAccount" : "o/Structure";
    for (const std::string text : {"", "A", "At", "Ate"}) {
      const test::RawStore s(changed([&](objectdb::ObjectDb& store) {
        if (account) {
          UserAccount u = *store.collection<UserAccount>().get(3);
          if (!text.empty()) u.lastName = text;
          store.collection<UserAccount>().put(u);
        } else {
          Structure st = *store.collection<Structure>().get(7);
          if (!text.empty()) st.slogan = text;
          store.collection<Structure>().put(st);
        }
      }));
      ASSERT_EQ(s.keys(s.root(db)), 1u) << db;
      const std::size_t lone = s.node(s.root(db), 0);
      // A key of even size: the bit never leaves the node filling its room (the walk finds it).
      if (text == "Ate" || shortensInRoom(s, lone)) {
        plants.push_back({db, s.bytes, lone, shortensInRoom(s, lone)});
        break;
      }
    }
  }
  const std::uint64_t root = healthy_.root("o/Client");
  ASSERT_TRUE(healthy_.isBranch(root));
  for (std::size_t c = 0; c < healthy_.keys(root) && plants.size() < 3; ++c) {
    const std::uint64_t leaf = healthy_.child(root, c);
    for (std::size_t i = 0; i < healthy_.keys(leaf); ++i) {
      if (shortensInRoom(healthy_, healthy_.node(leaf, i))) {
        plants.push_back({"o/Client", healthy_.bytes, healthy_.node(leaf, i)});
        break;
      }
    }
  }
  ASSERT_EQ(plants.size(), 3u) << "a client's node of an odd value size";
  ASSERT_TRUE(plants.front().inRoom) << "the structure's lone node";
  for (Plant& plant : plants) {
    SCOPED_TRACE(plant.name);
    plant.bytes[plant.node] ^= 0x01;
    plantInFreshFolder(plant.bytes);
    // A start that reads a record left out has the next one check the store and mend it.
    QString starts;
    for (int start = 1; start <= 2; ++start) {
      EXPECT_EQ(runToEnd(), 0) << output_.toStdString();
      EXPECT_FALSE(output_.contains("repartir d'une base vide")) << output_.toStdString();
      starts += output_;
    }
    EXPECT_TRUE(output_.contains("initialRoute /comptabilite\n")) << output_.toStdString();
    EXPECT_EQ(storedClients(), std::size_t(kClients));
    EXPECT_EQ(checkStore(), 0);
    // The structure's and the account's values here read whole one byte short (their last byte
    // is one the reader does not need); a client's does not.
    if (std::string_view(plant.name) == "o/Client") {
      EXPECT_TRUE(starts.contains("put back from its node's room")) << starts.toStdString();
    }
  }
}

// The key of the clients' order one bit off (the objects are taken back under the ids their
// places end with) and bit 40 of the id client 200's place ends with: its own bytes name 200,
// so it is never taken under the other id; it is kept aside, and the store the start closes
// passes its check.
TEST_F(DamageTableTest, AnIdAtAPlaceIsTakenOnlyWhereTheRecordsOwnBytesNameIt) {
  constexpr std::int64_t kOff = 200;
  constexpr std::int64_t kNamed = kOff + (std::int64_t(1) << 40);
  test::RawStore damaged = healthy_;
  const std::size_t node = nodeOf(damaged, "o/Client", kOff);
  const std::size_t id = node + 8 + damaged.u16(node + 6) - 8;
  damaged.bytes[nodeOf(damaged, damaged.root("_meta"), "held/Client") + 8 + 10] ^= 0x01;
  damaged.bytes[id + 2] ^= 0x01;  // the id is kept big-endian
  plantInFreshFolder(damaged.bytes);
  expectTwoStartsHome();
  EXPECT_EQ(checkStore(), 0);
  auto db = store::openLocalDatabase(dataDir());
  EXPECT_FALSE(db->collection<Client>().get(kNamed)) << "taken under an id its bytes do not name";
  EXPECT_EQ(db->collection<Client>().getAll().size(), std::size_t(kClients - 1));
  db->read([&](const objectdb::Txn& txn) { EXPECT_EQ(db->setAside(txn).size(), 1u); });
}

// A client kept aside under its place cut one byte short (its bytes read) and a pending client
// of the same block whose entry is gone: the cut key is put back only as the client its own
// bytes name, whichever other ids of its block are missing, and never as the other one.
TEST_F(DamageTableTest, AKeyCutShortIsPutBackOnlyAsTheClientItsOwnBytesName) {
  constexpr std::int64_t kCut = 120;
  constexpr std::int64_t kGone = 150;
  for (const bool cutPending : {false, true}) {
    SCOPED_TRACE(cutPending ? "the cut client pending too" : "the cut client not pending");
    const std::string bytes = changed([&](objectdb::ObjectDb& db) {
      test::setAsideAs(db, "Client", kCut,
                       [](const std::string& p, const std::string&) { return p.substr(0, p.size() - 1); },
                       true);
      db.write([&](objectdb::WriteTxn& txn) {
        db.collectionCore("Client").remove(txn, kGone);
        PendingChanges::mark(txn, Client::kClassName, kGone);
        if (cutPending) PendingChanges::mark(txn, Client::kClassName, kCut);
      });
    });
    plantInFreshFolder(bytes);
    EXPECT_EQ(runToEnd(), 0) << output_.toStdString();
    EXPECT_TRUE(output_.contains("initialRoute /comptabilite\n")) << output_.toStdString();
    EXPECT_FALSE(output_.contains("Record 150 of \"Client\" put back")) << output_.toStdString();
    auto db = store::openLocalDatabase(dataDir());
    EXPECT_FALSE(db->collection<Client>().get(kGone)) << "another client's bytes put back";
    const std::optional<Client> cut = db->collection<Client>().get(kCut);
    if (cutPending) {
      ASSERT_TRUE(cut) << "its own bytes put back";
      EXPECT_EQ(cut->nomComplet, "Client 20");
    } else {
      EXPECT_FALSE(cut);
    }
    db->read([&](const objectdb::Txn& txn) {
      EXPECT_EQ(db->setAside(txn).size(), cutPending ? 0u : 1u);
      EXPECT_EQ(PendingChanges::of(txn, Client::kClassName).contains(kCut), cutPending);
    });
  }
}

// A crash during a repair leaves its mark, and only then: the next start offers to set the store
// aside rather than run the repair into the same crash.
TEST_F(GuardedStartTest, ACrashDuringARepairHasTheNextStartOfferToSetTheStoreAside) {
  seed(10);
  for (const bool mending : {false, true}) {
    SCOPED_TRACE(mending ? "during a repair" : "outside a repair");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      store_guard::armRestartOnCrash(QStringLiteral("/bin/true"), {});
      store_guard::startMending(dataDir());
      if (!mending) store_guard::endMending();
      ::raise(SIGSEGV);
      _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "not restarted";
    EXPECT_EQ(store_guard::mendCrashed(dataDir()), mending);
  }
  const std::string bytes = test::fileBytes(file());
  EXPECT_EQ(runToEnd(), 1) << output_.toStdString();
  EXPECT_TRUE(output_.contains("The last repair of the database ended in a crash"))
      << output_.toStdString();
  EXPECT_TRUE(output_.contains("repartir d'une base vide")) << output_.toStdString();
  EXPECT_TRUE(test::fileBytes(file()) == bytes);
  ASSERT_TRUE(store_guard::moveAside(dataDir()));
  EXPECT_FALSE(store_guard::mendCrashed(dataDir()));
}

// An intact store whose older meta page alone is damaged (as a power cut leaves it) passes
// `--check-store`, which makes no file beside it, and a start after an unfinished run opens it
// with every record, mending that page.
TEST_F(GuardedStartTest, AnOlderMetaPageDamagedAloneIsMendedAfterAnUnfinishedRun) {
  seed(2000);
  const test::RawStore healthy(test::fileBytes(file()));
  const std::size_t older = std::size_t(1 - healthy.newest) * test::RawStore::kPage;
  const std::function<void(std::string&)> damages[] = {
      [&](std::string& b) { std::fill_n(b.begin() + long(older), test::RawStore::kPage, '\0'); },
      [&](std::string& b) { b[older + 16] = char(b[older + 16] ^ 2); },
  };
  for (const auto& damage : damages) {
    std::string bytes = healthy.bytes;
    damage(bytes);
    test::writeBytes(file(), bytes);
    EXPECT_EQ(checkStoreMakingNoFile(), 0);
    EXPECT_TRUE(test::fileBytes(file()) == bytes) << "the check wrote the file";
    store_guard::markStart(dataDir());
    EXPECT_EQ(runToEnd(), 0) << output_.toStdString();
    EXPECT_TRUE(output_.contains("The database passed its check")) << output_.toStdString();
    EXPECT_TRUE(output_.contains("initialRoute /comptabilite\n")) << output_.toStdString();
    const objectdb::FilePages pages = objectdb::checkFilePages(file());
    EXPECT_FALSE(pages.olderMetaDamaged) << pages.newestMeta << " " << pages.txnId;
    EXPECT_EQ(storedClients(), 2000u);
  }
}

// A full disk after an unfinished run: the check needs no room and passes, and the start says
// the disk is full, never that the store is damaged.
TEST_F(GuardedStartTest, AFullDiskAfterAnUnfinishedRunCallsNothingDamaged) {
  test::ScratchDisk disk(16 << 20);
  if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
  dataHome_ = disk.path();
  seed(300);
  const std::string bytes = test::fileBytes(file());
  store_guard::markStart(dataDir());
  disk.fill();
  EXPECT_EQ(checkStoreMakingNoFile(), 0);
  const int code = runToEnd();
  EXPECT_FALSE(output_.contains("ne peut pas être ouverte")) << output_.toStdString();
  EXPECT_FALSE(output_.contains("repartir d'une base vide")) << output_.toStdString();
  EXPECT_FALSE(output_.contains("ended by signal")) << output_.toStdString();
  EXPECT_TRUE(output_.contains("The database passed its check")) << output_.toStdString();
  // Opened when nothing needs writing, else told as a full disk.
  if (code != 0) {
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(output_.contains("n'a plus d'espace libre")) << output_.toStdString();
  }
  EXPECT_TRUE(test::fileBytes(file()) == bytes);
}

// A crash signal sent to the program early in its start, or while its check runs, is a crash:
// the program starts again once, checks the store and opens it.
TEST_F(GuardedStartTest, ASignalDuringTheStartsCheckOrItsFirstMomentsRestartsIt) {
  seed(20000);
  for (const bool duringCheck : {false, true}) {
    SCOPED_TRACE(duringCheck ? "during the check" : "as the program starts");
    if (duringCheck) store_guard::markStart(dataDir());
    output_.clear();
    auto app = start(300);
    if (duringCheck) {
      const std::optional<pid_t> check = checkChildOf(*app);
      if (!check) {
        ADD_FAILURE() << "the check was never seen running";
        continue;
      }
    } else {
      ASSERT_TRUE(catchesCrashes(*app));
    }
    ::kill(static_cast<pid_t>(app->processId()), SIGSEGV);
    ASSERT_TRUE(app->waitForFinished(120000));
    output_ += QString::fromUtf8(app->readAll());
    EXPECT_EQ(app->exitStatus(), QProcess::NormalExit) << output_.toStdString();
    EXPECT_EQ(app->exitCode(), 0) << output_.toStdString();
    if (duringCheck) {
      EXPECT_TRUE(output_.contains("The database passed its check")) << output_.toStdString();
    }
    EXPECT_EQ(output_.count("initialRoute /comptabilite\n"), 1) << output_.toStdString();
  }
  EXPECT_EQ(storedClients(), 20000u);
}

// One client whose stored bytes do not decode: `--check-store` reports it with status 1, but
// the start's check passes the store (its pages are whole) and the application opens it.
TEST_F(GuardedStartTest, ARecordThatDoesNotDecodeFailsTheCheckButNotTheStart) {
  seed(300);
  EXPECT_EQ(checkStore(), 0);
  {
    auto db = store::openLocalDatabase(dataDir());
    const test::SlotOf slot = [&](const char* name) {
      return db->collectionCore("Client").property(name)->slot;
    };
    test::damageStoredObject(*db, "Client", 137, [&](test::StoredBytes& b) {
      test::unreadableFlips()[1].flip(b, slot);
    });
  }
  EXPECT_EQ(checkStore(), 1);
  store_guard::markStart(dataDir());
  EXPECT_EQ(runToEnd(), 0) << output_.toStdString();
  EXPECT_TRUE(output_.contains("with records that do not decode")) << output_.toStdString();
  EXPECT_TRUE(output_.contains("initialRoute /comptabilite\n")) << output_.toStdString();
  EXPECT_EQ(storedClients(), 299u);
}

// One bit of one client's entry in the id table: `--check-store` reports it with status 1;
// after an unfinished run the start's check passes the store, the start rebuilds the entries
// from the records, and every client is back, at that start and the next.
TEST_F(GuardedStartTest, AnIdTableEntryOneBitOffIsMendedByTheStartAfterAnUnfinishedRun) {
  seed(5000);
  {
    auto db = store::openLocalDatabase(dataDir());
    test::changeEntry(
        *db, "c/Client",
        [](const test::EntryBytes& k, const test::EntryBytes&) { return test::holdsId(k, 0, 137); },
        [](test::EntryBytes&, test::EntryBytes& place) { place[12] ^= 0x01; });
    EXPECT_EQ(db->collection<Client>().getAll().size(), 4999u);
  }
  EXPECT_EQ(checkStore(), 1);
  store_guard::markStart(dataDir());
  EXPECT_EQ(runToEnd(), 0) << output_.toStdString();
  EXPECT_TRUE(output_.contains("The entries of \"Client\" did not match its records"))
      << output_.toStdString();
  EXPECT_TRUE(output_.contains("initialRoute /comptabilite\n")) << output_.toStdString();
  EXPECT_EQ(checkStore(), 0);
  EXPECT_EQ(runToEnd(), 0) << output_.toStdString();
  EXPECT_FALSE(output_.contains("did not match")) << output_.toStdString();
  EXPECT_EQ(storedClients(), 5000u);
}

// A store that fails its check is refused, and the offer says how many changes not yet sent it
// holds: those its carry could not read only where it found some, none where it found none,
// and where it could not even count them, neither.
TEST_F(GuardedStartTest, TheOfferToSetARefusedStoreAsideCountsItsChangesNotYetSent) {
  namespace lmdb = objectdb::lmdb;
  // Both meta pages spoilt: LMDB cannot open the file, and the check fails.
  const auto spoilMetaPages = [&] {
    std::fstream out(file(), std::ios::binary | std::ios::in | std::ios::out);
    const std::string junk(64, '\x5a');
    out.seekp(16);
    out.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    out.seekp(4096 + 16);
    out.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  };
  // The clients' layout of slots spoilt with its proof: the check fails, and so does any open of
  // the store.
  const auto spoilLayout = [&] {
    auto db = store::openLocalDatabase(dataDir());
    db->write([&](objectdb::WriteTxn& txn) {
      MDB_dbi meta = 0;
      lmdb::check(mdb_dbi_open(txn.handle(), "_meta", 0, &meta), "Opening", "_meta");
      lmdb::metaPut(txn.handle(), meta, "layout/c/Client", "spoilt");
      lmdb::metaPut(txn.handle(), meta, "proof/layout/c/Client", "spoilt too");
    });
  };
  const struct {
    const char* name;
    std::function<void()> damage;
    int pending;
    QString offer;
  } cases[] = {
      {"pages that cannot be read", spoilMetaPages, 2, kNoneRead},
      {"a store whose carry fails, without changes", spoilLayout, 0, kNoneHeld},
      {"a store whose carry fails, with changes", spoilLayout, 2, kTwoUnread},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dataDir());
    seed(10);
    if (c.pending > 0) {
      auto db = store::openLocalDatabase(dataDir());
      db->write([&](objectdb::WriteTxn& txn) {
        PendingChanges::mark(txn, Client::kClassName, 100);
        PendingChanges::mark(txn, Client::kClassName, 101);
      });
    }
    c.damage();
    EXPECT_EQ(runToEnd(), 1) << output_.toStdString();
    EXPECT_TRUE(output_.contains("ne peut pas être ouverte")) << output_.toStdString();
    EXPECT_TRUE(output_.contains("repartir d'une base vide")) << output_.toStdString();
    EXPECT_TRUE(output_.contains(c.offer)) << output_.toStdString();
    if (c.pending == 0) {
      EXPECT_FALSE(output_.contains("ne peuvent pas être lues")) << output_.toStdString();
    }
    EXPECT_FALSE(std::filesystem::exists(store_guard::carryFolder(dataDir())));
  }
}

// The record of a clean close is taken once, and only whole and naming the file as it is.
TEST(CleanCloseTest, TheRecordIsTakenOnceAndOnlyWholeAndTrue) {
  test::TempDir dir;
  Client awa{.id = 1, .nomComplet = "Awa"};
  store::openLocalDatabase(dir.path())->collection<Client>().put(awa);
  const std::filesystem::path file = store::localDatabaseFile(dir.path());
  const std::filesystem::path record = store_guard::cleanCloseRecord(file);
  using store_guard::LastClose;
  EXPECT_EQ(store_guard::takeCleanClose(file), LastClose::kUnknown);

  ASSERT_TRUE(store_guard::recordCleanClose(file));
  struct stat st {};
  ASSERT_EQ(::stat(record.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(std::filesystem::exists(record.string() + ".new"));
  EXPECT_EQ(store_guard::takeCleanClose(file), LastClose::kAsLeft);
  EXPECT_FALSE(std::filesystem::exists(record));
  EXPECT_EQ(store_guard::takeCleanClose(file), LastClose::kUnknown);

  // Cut anywhere, of another version or with more after it: never trusted, always taken away.
  ASSERT_TRUE(store_guard::recordCleanClose(file));
  const std::string whole = test::fileBytes(record);
  std::vector<std::string> spoilt;
  for (std::size_t n = 0; n < whole.size(); ++n) spoilt.push_back(whole.substr(0, n));
  std::string otherVersion = whole;
  otherVersion.replace(0, otherVersion.find('\n'), "zelvora-clean-close 1");
  spoilt.push_back(otherVersion);
  spoilt.push_back(whole + "x\n");
  spoilt.push_back(std::string(whole.size(), '\xff'));
  for (const std::string& text : spoilt) {
    SCOPED_TRACE(text);
    test::writeBytes(record, text);
    EXPECT_EQ(store_guard::takeCleanClose(file), LastClose::kUnknown);
    EXPECT_FALSE(std::filesystem::exists(record));
  }

  // A commit after the record changes what it names.
  ASSERT_TRUE(store_guard::recordCleanClose(file));
  Client ali{.id = 2, .nomComplet = "Ali"};
  store::openLocalDatabase(dir.path())->collection<Client>().put(ali);
  EXPECT_EQ(store_guard::takeCleanClose(file), LastClose::kChanged);
}

// A file whose change time alone differs from the record (a link, its mode set again, its access
// time, a write whose modification time was set back) is walked as without a record; a write
// that moved the modification time has it checked whole.
TEST(CleanCloseTest, AChangeTimeAloneLeadsToTheWalkAndAWriteToTheWholeCheck) {
  test::TempDir dir;
  Client awa{.id = 1, .nomComplet = "Awa"};
  store::openLocalDatabase(dir.path())->collection<Client>().put(awa);
  const std::filesystem::path file = store::localDatabaseFile(dir.path());
  // One byte of the last page written again as it is.
  const auto writeAgain = [&] {
    std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
    io.seekg(-1, std::ios::end);
    const char byte = char(io.get());
    io.seekp(-1, std::ios::end);
    io.put(byte);
  };
  using store_guard::LastClose;
  const struct {
    const char* name;
    std::function<void()> change;
    LastClose found;
  } cases[] = {
      {"a hard link",
       [&] { std::filesystem::create_hard_link(file, dir.path() / "backup.mdb"); },
       LastClose::kUnknown},
      {"its mode set again", [&] { ASSERT_EQ(::chmod(file.c_str(), 0600), 0); },
       LastClose::kUnknown},
      {"its access time set",
       [&] {
         const timespec times[2] = {{0, UTIME_NOW}, {0, UTIME_OMIT}};
         ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
       },
       LastClose::kUnknown},
      {"a write, its modification time set back",
       [&] {
         struct stat before {};
         ASSERT_EQ(::stat(file.c_str(), &before), 0);
         writeAgain();
         const timespec times[2] = {before.st_atim, before.st_mtim};
         ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
       },
       LastClose::kUnknown},
      {"a write", writeAgain, LastClose::kChanged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(store_guard::recordCleanClose(file));
    pastFileTimes(file);
    c.change();
    EXPECT_EQ(store_guard::takeCleanClose(file), c.found);
  }
}

// A store another program may have open is never moved aside, also while this program has it
// open, nor is its close recorded or a record of it trusted; a lock file that cannot be asked
// (here a link to itself) counts as held.
TEST(StoreGuardTest, AStorePerhapsInUseIsNeverMovedAsideNorItsCloseTrusted) {
  test::TempDir dir;
  Client awa{.id = 1, .nomComplet = "Awa"};
  store::openLocalDatabase(dir.path())->collection<Client>().put(awa);
  const std::filesystem::path file = store::localDatabaseFile(dir.path());
  {
    auto here = store::openLocalDatabase(dir.path());
    test::WriterProcess other(1 << 30, [&] {
      auto db = std::shared_ptr<objectdb::ObjectDb>(store::openLocalDatabase(dir.path()));
      return std::function<void(int)>([db](int) { ::usleep(1000); });
    });
    EXPECT_TRUE(store_guard::openElsewhere(dir.path()));
    bool inUse = false;
    EXPECT_FALSE(store_guard::moveAside(dir.path(), &inUse));
    EXPECT_TRUE(inUse) << "the start says on screen that another program holds it";
  }
  ASSERT_TRUE(store_guard::recordCleanClose(file));
  const std::filesystem::path lock = file.string() + "-lock";
  std::filesystem::remove(lock);
  std::filesystem::create_symlink(lock.filename(), lock);
  EXPECT_TRUE(store_guard::openElsewhere(dir.path()));
  EXPECT_EQ(store_guard::takeCleanClose(file), store_guard::LastClose::kUnknown);
  EXPECT_FALSE(store_guard::recordCleanClose(file));
  EXPECT_FALSE(store_guard::moveAside(dir.path()));
  EXPECT_TRUE(std::filesystem::exists(file));
}

// A start whose store is exactly as the last clean close left it reads none of its pages. A
// start that finds the store changed since (damage planted while closed, also with the
// modification time put back, a write by another process, an older copy put in its place)
// checks it whole before anything writes, and refuses what it refused before; an unfinished
// run is checked whole; a record cut or of another version, a start killed after it took the
// record, or a change of the change time alone (a hard link, damage with the modification time
// put back) leads to the page walk, which refuses that damage.
TEST_F(GuardedStartTest, OnlyAStoreExactlyAsTheLastCleanCloseLeftItSkipsThePageWalk) {
  seed(5000);
  const std::filesystem::path record = store_guard::cleanCloseRecord(file());
  ASSERT_EQ(runToEnd(), 0) << output_.toStdString();
  ASSERT_TRUE(std::filesystem::exists(record)) << output_.toStdString();
  const std::filesystem::path older = dir_.path() / "older.mdb";
  std::filesystem::copy_file(file(), older);

  // The file's bytes written over in place, its inode kept.
  const auto overwrite = [&](const std::string& bytes) {
    std::fstream out(file(), std::ios::binary | std::ios::in | std::ios::out);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  };
  // In the file as it is: its size and transaction ids kept.
  const auto plantFreeListDamage = [&] {
    test::RawStore damaged(test::fileBytes(file()));
    damaged.put64(damaged.freeEntry(), damaged.firstLeaf(damaged.root("o/Client")));
    overwrite(damaged.bytes);
  };
  enum class Found {
    kSkipped,
    kWalked,
    kChangedPassed,
    kChangedRefused,
    kWalkedRefused,
    kUnfinished
  };
  const struct {
    const char* name;
    std::function<void()> change;
    Found found;
  } cases[] = {
      {"nothing changed", [] {}, Found::kSkipped},
      {"a free-list entry naming a live page", plantFreeListDamage, Found::kChangedRefused},
      {"the same, its modification time put back",
       [&] {
         struct stat before {};
         ASSERT_EQ(::stat(file().c_str(), &before), 0);
         plantFreeListDamage();
         const timespec times[2] = {before.st_atim, before.st_mtim};
         ASSERT_EQ(::utimensat(AT_FDCWD, file().c_str(), times, 0), 0);
       },
       Found::kWalkedRefused},
      {"a hard link to it",
       [&] {
         std::filesystem::remove(dir_.path() / "backup.mdb");
         std::filesystem::create_hard_link(file(), dir_.path() / "backup.mdb");
       },
       Found::kWalked},
      {"a write by another process",
       [&] {
         Client elsewhere{.id = 99, .structureId = 7, .nomComplet = "Ailleurs"};
         store::openLocalDatabase(dataDir())->collection<Client>().put(elsewhere);
       },
       Found::kChangedPassed},
      {"an older copy put in its place",
       [&] {
         std::filesystem::copy_file(older, file().string() + ".copy");
         std::filesystem::rename(file().string() + ".copy", file());
       },
       Found::kChangedPassed},
      {"an older copy's bytes written over it", [&] { overwrite(test::fileBytes(older)); },
       Found::kChangedPassed},
      {"an unfinished run", [&] { store_guard::markStart(dataDir()); }, Found::kUnfinished},
      {"the record cut short",
       [&] { std::filesystem::resize_file(record, std::filesystem::file_size(record) / 2); },
       Found::kWalked},
      {"a record of another version",
       [&] {
         std::string text = test::fileBytes(record);
         text.replace(0, text.find('\n'), "zelvora-clean-close 9");
         test::writeBytes(record, text);
       },
       Found::kWalked},
      {"a start killed after it took the record",
       [&] {
         auto app = start(60000);
         QElapsedTimer since;
         since.start();
         while (std::filesystem::exists(record) && since.elapsed() < 60000) QThread::msleep(1);
         ::kill(static_cast<pid_t>(app->processId()), SIGKILL);
         ASSERT_TRUE(app->waitForFinished(60000));
       },
       Found::kWalked},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A clean close before each change.
    if (!std::filesystem::exists(record)) {
      ASSERT_EQ(runToEnd(), 0) << output_.toStdString();
    }
    ASSERT_TRUE(std::filesystem::exists(record));
    pastFileTimes(file());
    const std::string unchanged = test::fileBytes(file());
    c.change();
    const std::string bytes = test::fileBytes(file());
    const int code = runToEnd();
    const bool skipped = output_.contains("its pages are not read again");
    const bool walked = output_.contains("The database's pages are read before it opens");
    const bool changed = output_.contains("changed while the program was closed");
    const bool passed = output_.contains("The database passed its check");
    switch (c.found) {
      case Found::kSkipped:
        EXPECT_EQ(code, 0) << output_.toStdString();
        EXPECT_TRUE(skipped && !walked && !changed && !passed) << output_.toStdString();
        break;
      case Found::kWalked:
        EXPECT_EQ(code, 0) << output_.toStdString();
        // The killed start may have left its mark: its successor then checks the store whole.
        EXPECT_TRUE(!skipped && !changed && (walked || passed)) << output_.toStdString();
        break;
      case Found::kChangedPassed:
        EXPECT_EQ(code, 0) << output_.toStdString();
        EXPECT_TRUE(changed && passed && !skipped) << output_.toStdString();
        break;
      case Found::kUnfinished:
        EXPECT_EQ(code, 0) << output_.toStdString();
        EXPECT_TRUE(passed && !skipped && !walked) << output_.toStdString();
        break;
      case Found::kChangedRefused:
      case Found::kWalkedRefused:
        EXPECT_EQ(code, 1) << output_.toStdString();
        EXPECT_TRUE(!skipped && (c.found == Found::kChangedRefused ? changed : walked && !changed))
            << output_.toStdString();
        EXPECT_TRUE(output_.contains("repartir d'une base vide")) << output_.toStdString();
        EXPECT_TRUE(test::fileBytes(file()) == bytes) << "the refused file was written";
        test::writeBytes(file(), unchanged);
        break;
    }
    EXPECT_TRUE(c.found == Found::kChangedRefused || c.found == Found::kWalkedRefused ||
                std::filesystem::exists(record))
        << "a clean close leaves its record";
  }
  EXPECT_EQ(storedClients(), 5000u);
}

// While the program has the store open, another process neither records a close of it nor
// trusts a record naming it as it is.
TEST_F(GuardedStartTest, NoCloseIsRecordedOrTrustedWhileTheProgramHasTheStoreOpen) {
  seed(10);
  auto app = start(60000);
  ASSERT_TRUE(readyAfter(*app, 1)) << output_.toStdString();
  const std::filesystem::path record = store_guard::cleanCloseRecord(file());
  EXPECT_FALSE(store_guard::recordCleanClose(file()));
  EXPECT_FALSE(std::filesystem::exists(record));
  const std::optional<store_guard::FileIdentity> now = store_guard::identityOf(file());
  ASSERT_TRUE(now);
  test::writeBytes(record, store_guard::recordText(*now));
  EXPECT_EQ(store_guard::takeCleanClose(file()), store_guard::LastClose::kUnknown);
  EXPECT_FALSE(std::filesystem::exists(record));
  // Once it has ended, the same record naming the file as it is is trusted.
  app->kill();
  ASSERT_TRUE(app->waitForFinished(60000));
  test::writeBytes(record, store_guard::recordText(*store_guard::identityOf(file())));
  EXPECT_EQ(store_guard::takeCleanClose(file()), store_guard::LastClose::kAsLeft);
}

// One bit of one client's id-table entry planted while the program is closed: the first start
// finds the store changed since its clean close, checks it whole and mends the entry.
// A store of an earlier version, whose descriptions carry no proof: its next start checks it
// whole and then gives them their proofs, as they are; the start after it reads it as left.
TEST_F(GuardedStartTest, AStoreWithoutProofsIsCheckedOnceThenProven) {
  namespace lmdb = objectdb::lmdb;
  seed(10);
  {
    auto db = store::openLocalDatabase(dataDir());
    db->write([&](objectdb::WriteTxn& txn) {
      MDB_dbi meta = 0;
      lmdb::check(mdb_dbi_open(txn.handle(), "_meta", 0, &meta), "Opening", "_meta");
      std::vector<std::string> proofs;
      {
        lmdb::Cursor cur(txn.handle(), meta);
        MDB_val k = lmdb::val(objectdb::kProofPrefix), v;
        for (bool ok = cur.get(k, v, MDB_SET_RANGE); ok; ok = cur.get(k, v, MDB_NEXT)) {
          const std::string key(static_cast<const char*>(k.mv_data), k.mv_size);
          if (!key.starts_with(objectdb::kProofPrefix)) break;
          proofs.push_back(key);
        }
      }
      for (const std::string& key : proofs) lmdb::metaDel(txn.handle(), meta, key);
    });
  }
  ASSERT_TRUE(objectdb::ObjectDb::describedWithoutProofs(file()));
  EXPECT_EQ(runToEnd(), 0) << output_.toStdString();
  EXPECT_TRUE(output_.contains("carry no proof yet")) << output_.toStdString();
  EXPECT_TRUE(output_.contains("Store check passed")) << output_.toStdString();
  EXPECT_TRUE(output_.contains("given their proofs")) << output_.toStdString();
  EXPECT_FALSE(objectdb::ObjectDb::describedWithoutProofs(file()));
  EXPECT_EQ(runToEnd(), 0) << output_.toStdString();
  EXPECT_TRUE(output_.contains("as the program left it")) << output_.toStdString();
  EXPECT_FALSE(output_.contains("carry no proof yet")) << output_.toStdString();
  EXPECT_TRUE(output_.contains("initialRoute /comptabilite\n")) << output_.toStdString();
  EXPECT_EQ(storedClients(), 10u);
}

TEST_F(GuardedStartTest, AnIdTableEntryOneBitOffPlantedWhileClosedIsMendedAtTheNextStart) {
  seed(5000);
  ASSERT_EQ(runToEnd(), 0) << output_.toStdString();
  {
    auto db = store::openLocalDatabase(dataDir());
    test::changeEntry(
        *db, "c/Client",
        [](const test::EntryBytes& k, const test::EntryBytes&) { return test::holdsId(k, 0, 2100); },
        [](test::EntryBytes&, test::EntryBytes& place) { place[12] ^= 0x01; });
  }
  EXPECT_EQ(checkStore(), 1);
  EXPECT_EQ(runToEnd(), 0) << output_.toStdString();
  EXPECT_TRUE(output_.contains("The entries of \"Client\" did not match its records"))
      << output_.toStdString();
  EXPECT_EQ(checkStore(), 0);
  EXPECT_EQ(storedClients(), 5000u);
}

// A record that a read of the program leaves out keeps the start's mark for the next start,
// which checks the store whole, and no close is recorded.
TEST_F(GuardedStartTest, ARecordLeftOutByAReadHasTheNextStartCheckTheStore) {
  seed(300);
  {
    auto db = store::openLocalDatabase(dataDir());
    const test::SlotOf slot = [&](const char* name) {
      return db->collectionCore("Client").property(name)->slot;
    };
    test::damageStoredObject(*db, "Client", 137, [&](test::StoredBytes& b) {
      test::unreadableFlips()[1].flip(b, slot);
    });
  }
  output_.clear();
  auto app = start(60000);
  // The menu reads every client once the start is complete.
  ASSERT_TRUE(readUntil(*app, [](const QString& out) {
    return out.contains("Record 137 of \"Client\" left out") &&
           out.contains("A record was left out: the next start checks the database");
  })) << output_.toStdString();
  app->terminate();
  ASSERT_TRUE(app->waitForFinished(60000));
  EXPECT_TRUE(store_guard::lastStartUnfinished(dataDir()));
  EXPECT_FALSE(std::filesystem::exists(store_guard::cleanCloseRecord(file())));
  EXPECT_EQ(runToEnd(), 0) << output_.toStdString();
  EXPECT_TRUE(output_.contains("with records that do not decode")) << output_.toStdString();
}

// Intact stores planted while the program was closed, in a fresh data folder: meta page ids that
// are not one after the other where LMDB opens the newest commit, and an older meta page filled
// with other bytes. The first plain start opens every record.
TEST_F(GuardedStartTest, IntactStoresWithOddMetaPagesOpenAtTheFirstStart) {
  seed(2000);
  const auto newestId = [&] {
    const test::RawStore s(test::fileBytes(file()));
    return s.u64(s.meta() + test::RawStore::kTxnId);
  };
  for (int n = 0; n < 40 && newestId() < 16; ++n) {
    auto db = store::openLocalDatabase(dataDir());
    Client c{.id = 100, .structureId = 7, .nomComplet = "Client 0, " + std::to_string(n)};
    db->collection<Client>().put(c);
  }
  const test::RawStore healthy(test::fileBytes(file()));
  ASSERT_EQ(healthy.u64(healthy.meta() + test::RawStore::kTxnId), 16u);
  const std::size_t older = (1 - std::size_t(healthy.newest)) * test::RawStore::kPage;
  using Damage = std::function<void(test::RawStore&)>;
  const auto id = [](std::size_t at, std::uint64_t value) -> Damage {
    return [at, value](test::RawStore& s) { s.put64(at + test::RawStore::kTxnId, value); };
  };
  const struct {
    const char* name;
    Damage damage;
  } cases[] = {
      {"newest 16 as 18", id(healthy.meta(), 18)},
      {"newest 16 as 20", id(healthy.meta(), 20)},
      {"older 15 as 13", id(older, 13)},
      {"older 15 as 11", id(older, 11)},
      {"older page filled with other bytes",
       [older](test::RawStore& s) {
         std::fill_n(s.bytes.begin() + long(older), test::RawStore::kPage, '\x5a');
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::RawStore damaged = healthy;
    c.damage(damaged);
    plantInFreshFolder(damaged.bytes);
    EXPECT_EQ(checkStoreMakingNoFile(), 0);
    EXPECT_EQ(runToEnd(), 0) << output_.toStdString();
    EXPECT_TRUE(output_.contains("initialRoute /comptabilite\n")) << output_.toStdString();
    EXPECT_EQ(storedClients(), 2000u);
    EXPECT_EQ(checkStore(), 0);
  }
}

// Beside a process committing 200 clients at a time to the same store: `--check-store` passes
// each time and plain starts open the store, none refused.
TEST_F(GuardedStartTest, AStoreBeingWrittenByAnotherProcessIsNeverCalledDamaged) {
  seed(5000);
  {
    // Until stopped, or a bounded number of commits.
    test::WriterProcess writer(4000, [this] {
      auto db = std::shared_ptr<objectdb::ObjectDb>(store::openLocalDatabase(dataDir()));
      return std::function<void(int)>([db](int round) {
        std::vector<Client> batch;
        for (int n = 0; n < 200; ++n) {
          // Each round writes what no earlier one wrote: every round commits.
          const int which = (round * 200 + n) % 5000;
          batch.push_back({.id = 100 + which,
                           .structureId = 7,
                           .nomComplet = "Client " + std::to_string(which) + " round " +
                                         std::to_string(round) + " " +
                                         std::string(std::size_t(round % 5) * 40, 'w')});
        }
        db->collection<Client>().putAll(batch);
      });
    });
    for (int n = 0; n < 8; ++n) EXPECT_EQ(checkStore(), 0) << "check " << n;
    for (int n = 0; n < 3; ++n) {
      EXPECT_EQ(runToEnd(), 0) << output_.toStdString();
      EXPECT_TRUE(output_.contains("initialRoute /comptabilite\n")) << output_.toStdString();
      EXPECT_FALSE(output_.contains("ne peut pas être ouverte")) << output_.toStdString();
    }
    EXPECT_TRUE(writer.stop());
  }
  EXPECT_EQ(storedClients(), 5000u);
}

// A second start on the same data folder ends at once, and the running program comes forward.
TEST_F(GuardedStartTest, ASecondStartBringsTheRunningProgramForward) {
  seed(100);
  auto first = start(60000);
  ASSERT_TRUE(readyAfter(*first, 1)) << output_.toStdString();
  const QString firstOutput = output_;
  EXPECT_EQ(runToEnd(), 0) << output_.toStdString();
  EXPECT_TRUE(output_.contains("already open on this data folder")) << output_.toStdString();
  EXPECT_FALSE(output_.contains("initialRoute")) << output_.toStdString();
  output_ = firstOutput;
  EXPECT_TRUE(readUntil(*first, [](const QString& out) { return out.contains("brought forward"); }))
      << output_.toStdString();
  first->terminate();
  ASSERT_TRUE(first->waitForFinished(120000));
  // Once it has ended, a start opens the store.
  EXPECT_EQ(runToEnd(), 0) << output_.toStdString();
  EXPECT_TRUE(output_.contains("initialRoute /comptabilite\n")) << output_.toStdString();
}

// A program stopped in its tracks answers no start: each further start ends with a message, none
// opens the store beside it, none waits for ever though the socket's backlog fills. Woken, the
// program comes forward again; killed, it leaves nothing that keeps the next start from opening
// the store.
TEST_F(GuardedStartTest, NoStartWaitsForAStoppedProgram) {
  seed(100);
  auto first = start(600000);
  ASSERT_TRUE(readyAfter(*first, 1)) << output_.toStdString();
  ASSERT_EQ(::kill(pid_t(first->processId()), SIGSTOP), 0);
  std::vector<std::unique_ptr<QProcess>> further;
  for (int n = 0; n < 12; ++n) further.push_back(start(300));
  for (auto& app : further) {
    ASSERT_TRUE(app->waitForFinished(120000)) << "a start waits for the stopped program";
    const std::string out = app->readAll().toStdString();
    EXPECT_EQ(app->exitStatus(), QProcess::NormalExit) << out;
    EXPECT_EQ(app->exitCode(), 1) << out;
    EXPECT_NE(out.find("already open on this data folder but does not answer"), std::string::npos)
        << out;
    EXPECT_EQ(out.find("initialRoute"), std::string::npos) << out;
  }
  ASSERT_EQ(::kill(pid_t(first->processId()), SIGCONT), 0);
  EXPECT_EQ(runToEnd(), 0) << output_.toStdString();
  EXPECT_TRUE(output_.contains("its window is brought forward")) << output_.toStdString();
  first->kill();
  ASSERT_TRUE(first->waitForFinished(120000));
  EXPECT_EQ(runToEnd(), 0) << output_.toStdString();
  EXPECT_TRUE(output_.contains("initialRoute /comptabilite\n")) << output_.toStdString();
}

// The name earlier versions listened on, in the abstract namespace that any local user can take:
// held with a full backlog, by another user where the test may switch to one, it keeps no start
// from opening the store.
TEST_F(GuardedStartTest, TheOldAbstractNameHeldWithAFullBacklogStopsNoStart) {
  seed(100);
  const std::string folder = std::filesystem::weakly_canonical(dataDir()).string();
  char name[64];
  const auto hash = static_cast<unsigned long long>(XXH3_64bits(folder.data(), folder.size()));
  const int length =
      std::snprintf(name, sizeof name, "zelvora-%u-%016llx", unsigned(::getuid()), hash);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path + 1, name, std::size_t(length));
  const auto size = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + std::size_t(length));
  const auto* at = reinterpret_cast<const sockaddr*>(&address);
  int ready[2];
  ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    // Calls safe after a fork only. As root, the name is held by nobody (65534).
    char held = 0;
    if (::geteuid() != 0 || (::setgid(65534) == 0 && ::setuid(65534) == 0)) {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      if (::bind(fd, at, size) == 0 && ::listen(fd, 0) == 0) {
        for (int n = 0; n < 4; ++n) {
          ::connect(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0), at, size);
        }
        held = 1;
      }
    }
    [[maybe_unused]] const ssize_t told = ::write(ready[1], &held, 1);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char held = 0;
  EXPECT_EQ(::read(ready[0], &held, 1), 1);
  ::close(ready[0]);
  EXPECT_EQ(held, 1);
  EXPECT_EQ(runToEnd(), 0) << output_.toStdString();
  EXPECT_TRUE(output_.contains("initialRoute /comptabilite\n")) << output_.toStdString();
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
}

// Names in the data folder that are not the program's own are never followed: a link in place of
// the lock is replaced by the lock file, making no file where it points; a link in place of the
// socket reaches no listener.
TEST(SingleStartTest, NamesThatAreNotItsOwnAreNeverFollowed) {
  test::TempDir dir;
  const std::filesystem::path folder = dir.path() / "data";
  const std::filesystem::path outside = dir.path() / "outside";
  std::filesystem::create_directories(folder);
  std::filesystem::create_directories(outside);
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace);
  std::filesystem::create_symlink(outside / "planted", folder / SingleStart::kLockName);
  {
    SingleStart single;
    EXPECT_EQ(single.claim(folder), SingleStart::Claim::kThisOne);
    EXPECT_TRUE(std::filesystem::is_regular_file(
        std::filesystem::symlink_status(folder / SingleStart::kLockName)));
  }
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(outside / "planted")));
  std::filesystem::remove(folder / SingleStart::kLockName);

  // The lock held by another open of its file; in place of the socket, a link to a listener.
  const int lock =
      ::open((folder / SingleStart::kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
  const std::string listenerPath = (outside / "listener").string();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(listenerPath.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, listenerPath.data(), listenerPath.size());
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 8), 0);
  std::filesystem::create_symlink(outside / "listener", folder / SingleStart::kSocketName);
  {
    SingleStart single;
    EXPECT_EQ(single.claim(folder), SingleStart::Claim::kNotAnswering);
  }
  EXPECT_LT(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC), 0) << "the link was followed";
  EXPECT_TRUE(std::filesystem::is_symlink(folder / SingleStart::kSocketName));
  ::close(listener);
  ::close(lock);
}

// A store refused while another program has it open is not offered to be set aside: the start
// says it is in use, and the file stays where it is, as it is.
TEST_F(GuardedStartTest, ARefusedStoreOpenElsewhereIsNeverMovedAside) {
  seed(3000);
  test::RawStore damaged(test::fileBytes(file()));
  damaged.put64(damaged.freeEntry(), damaged.firstLeaf(damaged.root("o/Client")));
  test::writeBytes(file(), damaged.bytes);
  // Another program's environment on the file.
  MDB_env* env = nullptr;
  ASSERT_EQ(mdb_env_create(&env), 0);
  ASSERT_EQ(mdb_env_open(env, file().c_str(), MDB_NOSUBDIR | MDB_RDONLY, 0600), 0);
  EXPECT_EQ(runToEnd(), 1) << output_.toStdString();
  EXPECT_TRUE(output_.contains("ne peut pas être ouverte")) << output_.toStdString();
  EXPECT_TRUE(output_.contains("en cours d'utilisation par un autre programme"))
      << output_.toStdString();
  EXPECT_FALSE(output_.contains("repartir d'une base vide")) << output_.toStdString();
  mdb_env_close(env);
  EXPECT_TRUE(test::fileBytes(file()) == damaged.bytes) << "the refused file was written";
  EXPECT_EQ(filesBeside().count(file().filename().string()), 1u);
}

// The same where the refusing program has the store open too: its signed-in account is missing,
// so the store it opened (trusting a record of its clean close) is checked, and fails. Another
// program opens the store meanwhile: the start says it is in use and renames nothing.
TEST_F(GuardedStartTest, ARefusedStoreOpenHereAndElsewhereIsNeverMovedAside) {
  seed(3000);
  store::openLocalDatabase(dataDir())->collection<UserAccount>().remove(3);
  // The main database counts one named database more than it holds: LMDB never reads the count.
  test::RawStore damaged(test::fileBytes(file()));
  const std::size_t entries = damaged.meta() + test::RawStore::kMainDb + test::RawStore::kEntries;
  damaged.put64(entries, damaged.u64(entries) + 1);
  test::writeBytes(file(), damaged.bytes);
  test::writeBytes(store_guard::cleanCloseRecord(file()),
                   store_guard::recordText(*store_guard::identityOf(file())));
  output_.clear();
  auto app = start(300);
  ASSERT_TRUE(readUntil(*app, [](const QString& out) {
    return out.contains("as the program left it");
  })) << output_.toStdString();
  MDB_env* env = nullptr;
  ASSERT_EQ(mdb_env_create(&env), 0);
  ASSERT_EQ(mdb_env_open(env, file().c_str(), MDB_NOSUBDIR | MDB_RDONLY, 0600), 0);
  ASSERT_TRUE(app->waitForFinished(120000));
  output_ += QString::fromUtf8(app->readAll());
  mdb_env_close(env);
  EXPECT_EQ(app->exitCode(), 1) << output_.toStdString();
  EXPECT_TRUE(output_.contains("The signed-in account or structure is not in the database"))
      << output_.toStdString();
  EXPECT_TRUE(output_.contains("en cours d'utilisation par un autre programme"))
      << output_.toStdString();
  EXPECT_FALSE(output_.contains("repartir d'une base vide")) << output_.toStdString();
  for (const std::string& name : filesBeside()) {
    EXPECT_EQ(name.find(".damaged-"), std::string::npos) << name;
  }
  EXPECT_TRUE(std::filesystem::exists(file()));
}

}  // namespace
}  // namespace zelvora
