// The real binary starts on temporary data and config directories: its
// start-up lines, and the start page for an empty and a seeded store.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QProcessEnvironment>
#include <QSettings>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "app/start_sequence.h"
#include "app/store_guard.h"
#include "core/service_locator.h"
#include "domain/models/structure.h"
#include "domain/models/user_account.h"
#include "domain/store/local_database.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/router.h"
#include "presentation/main/main_window.h"
#include "support/run_app.h"
#include "support/scratch_disk.h"
#include "support/temp_dir.h"

namespace zelvora {
namespace {

class StartupTest : public ::testing::Test {
 protected:
  std::filesystem::path dataDir() const { return dir_.path() / "data" / "Zelvora" / "Zelvora"; }

  // Runs the application until it quits by itself; returns what it wrote.
  QString run(int exitCode = 0, const std::filesystem::path& dataHome = {}) {
    const std::filesystem::path data = dataHome.empty() ? dir_.path() / "data" : dataHome;
    return test::runApp(ZELVORA_APP_PATH, dir_.path(), data, dir_.path() / "config", exitCode);
  }

  void seed(UserRole role) {
    std::filesystem::create_directories(dataDir());
    auto db = store::openLocalDatabase(dataDir());
    Structure s{.id = 7, .name = "Atelier"};
    UserAccount u{.id = 3, .structureId = 7, .firstName = "Awa", .role = role,
                  .password = "secret-pw"};
    db->collection<Structure>().put(s);
    db->collection<UserAccount>().put(u);
    db->close();
    QSettings prefs(QString::fromStdString((dir_.path() / "config/Zelvora/Zelvora.ini").string()),
                    QSettings::IniFormat);
    prefs.setValue("currentStructureId", 7);
    prefs.setValue("userAccountId", 3);
  }

  test::TempDir dir_;
};

TEST_F(StartupTest, EmptyStoreOpensTheLoginPage) {
  const QString out = run();
  EXPECT_TRUE(out.contains("dir.current " + QString::fromStdString(dataDir().string()))) << out.toStdString();
  EXPECT_TRUE(out.contains("initialRoute /login\n")) << out.toStdString();
  EXPECT_TRUE(out.contains("UserAccount{ id: null,"));
  EXPECT_FALSE(out.contains("> onInit"));  // no menu controller without a structure
  // A complete start leaves no mark for the next one to check the database.
  EXPECT_FALSE(std::filesystem::exists(store_guard::startMark(dataDir())));
}

TEST_F(StartupTest, SeededStoreOpensTheRolesHomePage) {
  const struct {
    UserRole role;
    const char* home;
  } cases[] = {{UserRole::MANAGER, "/comptabilite"}, {UserRole::EMPLOYER, "/devis"}};
  for (const auto& c : cases) {
    seed(c.role);
    const QString out = run();
    EXPECT_TRUE(out.contains(QStringLiteral("initialRoute ") + c.home + "\n")) << out.toStdString();
    EXPECT_TRUE(out.contains("firstName: Awa"));
    EXPECT_TRUE(out.contains("=====================================> onInit"));
    EXPECT_FALSE(out.contains("secret-pw"));  // never in a log line
  }
}

TEST_F(StartupTest, ADataFolderThatCannotBeWrittenIsToldAndTheAppExits) {
  // Never used, or left by a clean close (its lock file, store and record there).
  const struct {
    const char* cause;
    bool full;
    bool usedBefore;
  } cases[] = {{"est en lecture seule", false, false},
               {"est en lecture seule", false, true},
               {"n'a plus d'espace libre", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.cause) + (c.usedBefore ? ", after a clean close" : ""));
    test::ScratchDisk disk(256 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
    if (c.usedBefore) {
      EXPECT_TRUE(run(0, disk.path()).contains("initialRoute /login\n"));
    }
    if (c.full) {
      disk.fill();
    } else {
      ASSERT_TRUE(disk.makeReadOnly());
    }
    const QString out = run(1, disk.path());
    const QString folder = QString::fromStdString((disk.path() / "Zelvora" / "Zelvora").string());
    EXPECT_TRUE(out.contains("Zelvora ne peut pas démarrer")) << out.toStdString();
    EXPECT_TRUE(out.contains("« " + folder + " »")) << out.toStdString();
    EXPECT_TRUE(out.contains(c.cause)) << out.toStdString();
    EXPECT_FALSE(out.contains("déjà ouvert")) << out.toStdString();
  }
}

// A store file of random bytes or cut short (to half its size, to 64 KiB) is
// told and the application exits, without a crash at any start.
TEST_F(StartupTest, AStoreThatCannotBeReadIsToldAndTheAppExits) {
  const std::filesystem::path file = dataDir() / "zelvora.mdb";
  const std::function<void()> spoil[] = {
      [&] {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        std::mt19937 rng(5);
        for (int i = 0; i < 256 * 1024; ++i) out.put(static_cast<char>(rng()));
      },
      [&] { std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2); },
      [&] { std::filesystem::resize_file(file, 64 * 1024); },
  };
  for (std::size_t i = 0; i < std::size(spoil); ++i) {
    SCOPED_TRACE(i);
    std::filesystem::remove_all(dataDir());
    seed(UserRole::MANAGER);
    {
      auto db = store::openLocalDatabase(dataDir());
      std::vector<Structure> many;
      for (int n = 0; n < 3000; ++n) {
        many.push_back({.id = 100 + n, .name = "Atelier " + std::to_string(n)});
      }
      db->collection<Structure>().putAll(many);
    }
    spoil[i]();
    const QString out = run(1);
    EXPECT_TRUE(out.contains("ne peut pas être ouverte")) << out.toStdString();
  }
}

// How one start of the application ended.
struct Ending {
  bool bySignal = false;
  int code = 0;
  QString output;
};

// Starts the application on each home at once (its data and settings folders inside it) and
// waits for each to quit by itself: at the end of its start, or once a failure message has
// shown for 100 ms.
std::vector<Ending> startEach(const std::vector<std::filesystem::path>& homes) {
  std::vector<std::unique_ptr<QProcess>> apps;
  for (const std::filesystem::path& home : homes) {
    auto app = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(home.string()));
    env.insert("XDG_DATA_HOME", QString::fromStdString((home / "data").string()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString((home / "config").string()));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ZELVORA_BACKEND_URL", "http://127.0.0.1:9");
    app->setProcessEnvironment(env);
    app->setProcessChannelMode(QProcess::MergedChannels);
    app->start(QString::fromUtf8(ZELVORA_APP_PATH), {"--quit-on-first-paint", "--quit-after", "100"});
    apps.push_back(std::move(app));
  }
  std::vector<Ending> endings;
  for (auto& app : apps) {
    EXPECT_TRUE(app->waitForFinished(120000));
    endings.push_back({app->exitStatus() == QProcess::CrashExit, app->exitCode(),
                       QString::fromUtf8(app->readAll())});
  }
  return endings;
}

// Overwrites `bytes` at `offset` of the file.
void overwrite(const std::filesystem::path& file, std::size_t offset, const std::string& bytes) {
  std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(static_cast<std::streamoff>(offset));
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The main database's root in the newest of LMDB's two meta pages set to page 0: the storage
// engine's assertion on the root ends the process.
void rootAtPageZero(const std::filesystem::path& file) {
  constexpr std::size_t kPage = 4096;
  constexpr std::size_t kMainRoot = 16 + 24 + 48 + 40;  // header, meta fields, free db, md_root
  constexpr std::size_t kTxnId = 16 + 24 + 2 * 48 + 8;
  std::ifstream in(file, std::ios::binary);
  std::string pages(2 * kPage, '\0');
  in.read(pages.data(), static_cast<std::streamsize>(pages.size()));
  std::uint64_t txn[2];
  std::memcpy(&txn[0], pages.data() + kTxnId, 8);
  std::memcpy(&txn[1], pages.data() + kPage + kTxnId, 8);
  overwrite(file, (txn[1] > txn[0] ? kPage : 0) + kMainRoot, std::string(8, '\0'));
}

// A damaged database, in every shape found: the root at page 0, each 4 KiB page of a small
// signed-in store overwritten with a fixed pattern, random bytes, a file cut short. Every
// start ends with the message and status 1 or starts normally; none ends by a signal, neither
// the first start nor the next one.
TEST_F(StartupTest, ADamagedStoreNeverEndsAStartByASignal) {
  seed(UserRole::MANAGER);
  const std::filesystem::path seeded = dataDir() / "zelvora.mdb";
  const std::size_t pages = std::filesystem::file_size(seeded) / 4096;
  ASSERT_GT(pages, 10u);
  std::string pattern;
  while (pattern.size() < 4096) pattern += "\xde\xad\xbe\xef";
  std::vector<std::function<void(const std::filesystem::path&)>> damage{
      rootAtPageZero,
      [](const std::filesystem::path& file) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        std::mt19937 rng(5);
        for (int i = 0; i < 64 * 1024; ++i) out.put(static_cast<char>(rng()));
      },
      [](const std::filesystem::path& file) {
        std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
      },
  };
  for (std::size_t page = 0; page < pages; ++page) {
    damage.push_back([page, pattern](const std::filesystem::path& file) {
      overwrite(file, page * 4096, pattern);
    });
  }
  std::vector<std::filesystem::path> homes;
  for (std::size_t i = 0; i < damage.size(); ++i) {
    const std::filesystem::path home = dir_.path() / ("case-" + std::to_string(i));
    const std::filesystem::path data = home / "data" / "Zelvora" / "Zelvora";
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(home / "config" / "Zelvora");
    std::filesystem::copy_file(seeded, data / "zelvora.mdb");
    std::filesystem::copy_file(dir_.path() / "config/Zelvora/Zelvora.ini",
                               home / "config/Zelvora/Zelvora.ini");
    damage[i](data / "zelvora.mdb");
    homes.push_back(home);
  }
  // A few at a time: the machine is shared.
  constexpr std::size_t kAtOnce = 4;
  int refused = 0;
  for (std::size_t from = 0; from < homes.size(); from += kAtOnce) {
    const std::vector<std::filesystem::path> batch(
        homes.begin() + static_cast<std::ptrdiff_t>(from),
        homes.begin() + static_cast<std::ptrdiff_t>(std::min(homes.size(), from + kAtOnce)));
    for (int start = 1; start <= 2; ++start) {
      const std::vector<Ending> endings = startEach(batch);
      for (std::size_t i = 0; i < endings.size(); ++i) {
        const Ending& e = endings[i];
        SCOPED_TRACE("case " + std::to_string(from + i) + ", start " + std::to_string(start));
        EXPECT_FALSE(e.bySignal) << e.output.toStdString();
        EXPECT_TRUE(e.code == 0 || e.code == 1) << e.code;
        if (e.code == 1) {
          ++refused;
          // Refused by its check, or crashing again soon after the restart that followed a crash.
          EXPECT_TRUE(e.output.contains("ne peut pas être ouverte") ||
                      e.output.contains("s'est arrêté de façon inattendue"))
              << e.output.toStdString();
        }
      }
    }
  }
  EXPECT_GT(refused, 0);
  RecordProperty("cases", static_cast<int>(damage.size()));
  RecordProperty("refusedStarts", refused);
}

// A refused store moved aside is kept whole under a new name; the next start begins afresh on
// the sign-in page, and a start that found the last one unfinished checks the store first.
TEST_F(StartupTest, ARefusedStoreMovedAsideIsKeptAndTheNextStartBeginsAfresh) {
  seed(UserRole::MANAGER);
  const std::filesystem::path file = dataDir() / "zelvora.mdb";
  rootAtPageZero(file);
  const QString refused = run(1);
  EXPECT_TRUE(refused.contains("ne peut pas être ouverte")) << refused.toStdString();
  EXPECT_TRUE(std::filesystem::exists(store_guard::startMark(dataDir())));
  const std::uintmax_t size = std::filesystem::file_size(file);
  const std::optional<std::filesystem::path> aside = store_guard::moveAside(dataDir());
  ASSERT_TRUE(aside);
  EXPECT_EQ(std::filesystem::file_size(*aside), size);
  EXPECT_FALSE(std::filesystem::exists(file));
  const QString out = run();
  EXPECT_TRUE(out.contains("initialRoute /login\n")) << out.toStdString();
  EXPECT_TRUE(std::filesystem::exists(*aside));
  EXPECT_FALSE(std::filesystem::exists(store_guard::startMark(dataDir())));
}

// A start that finds the last one unfinished checks the database in a child and, when it
// passes, goes on as usual.
TEST_F(StartupTest, AfterAnUnfinishedStartAHealthyStoreIsCheckedAndOpens) {
  seed(UserRole::MANAGER);
  store_guard::markStart(dataDir());
  const QString out = run();
  const std::string file = store::localDatabaseFile(dataDir()).string();
  EXPECT_TRUE(out.contains(QString::fromStdString("Store check passed: " + file + "\n")))
      << out.toStdString();
  EXPECT_TRUE(out.contains("initialRoute /comptabilite\n")) << out.toStdString();
  EXPECT_FALSE(std::filesystem::exists(store_guard::startMark(dataDir())));
}

TEST(MainWindowTest, TitleMinimumSizeAndStartPage) {
  // The sign-in page is drawn before the local database opens: it reaches none.
  ASSERT_FALSE(ServiceLocator::instance().find<objectdb::ObjectDb>());
  MainWindow window("/login");
  EXPECT_EQ(window.windowTitle(), "Zelvora");
  EXPECT_EQ(window.minimumSize(), QSize(851, 650));
  EXPECT_EQ(window.router().currentRoute(), "/login");
  window.router().offAll("/login");
  EXPECT_FALSE(ServiceLocator::instance().find<objectdb::ObjectDb>());
  ServiceLocator::instance().clear();
}

// Before the start is complete, nothing a person does reaches a page.
TEST(StartSequenceTest, InputIsHeldBackUntilTheStartIsComplete) {
  QLineEdit edit;
  edit.show();
  {
    StartSequence start({});
    QTest::keyClicks(&edit, "abc");
    QTest::mouseClick(&edit, Qt::LeftButton);
    EXPECT_EQ(edit.text(), "");
  }
  QTest::keyClicks(&edit, "abc");
  EXPECT_EQ(edit.text(), "abc");
}

// A window painted while the start works (an index build's progress, a long check's notice) is
// not the start's first frame: the work after that frame waits for the start's own window.
TEST(StartSequenceTest, AWindowPaintedInsideTheStartIsNotItsFirstFrame) {
  StartSequence start({});
  QLabel notice("Vérification de la base de données…");
  notice.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&notice));
  notice.repaint();
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_FALSE(start.isReady());
  EXPECT_FALSE(ServiceLocator::instance().find<objectdb::ObjectDb>());
}

TEST(MainWindowTest, TheOverlayLetsGoOfItsViewBeforeTheWindowsChildrenGo) {
  test::TempDir dir;
  ServiceLocator::instance().put(std::shared_ptr<objectdb::ObjectDb>(store::openLocalDatabase(dir.path())));
  const auto overlay = AppLoadingOverlay::instance();
  auto window = std::make_unique<MainWindow>("/login");
  // Destroyed with the window's children, before the overlay's view.
  auto* probe = new QObject(window.get());
  overlay->show("Traitement en cours...");
  ASSERT_NE(overlay->view(), nullptr);
  bool viewWhileChildrenGo = true;
  QObject::connect(probe, &QObject::destroyed,
                   [&] { viewWhileChildrenGo = overlay->view() != nullptr; });
  window.reset();
  EXPECT_FALSE(viewWhileChildrenGo);
  EXPECT_TRUE(overlay->isShowing());
  overlay->dismiss();
  ServiceLocator::instance().clear();
}

}  // namespace
}  // namespace zelvora
