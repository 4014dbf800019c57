// The real binary starts on temporary data and config directories: its
// start-up lines, and the start page for an empty and a seeded store.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <fstream>
#include <functional>
#include <random>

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
  const struct {
    const char* cause;
    bool full;
  } cases[] = {{"est en lecture seule", false}, {"n'a plus d'espace libre", true}};
  for (const auto& c : cases) {
    test::ScratchDisk disk(256 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here";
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

TEST(MainWindowTest, TitleMinimumSizeAndStartPage) {
  // The sign-in page's services need the local database.
  test::TempDir dir;
  ServiceLocator::instance().put(std::shared_ptr<objectdb::ObjectDb>(store::openLocalDatabase(dir.path())));
  MainWindow window("/login");
  EXPECT_EQ(window.windowTitle(), "Zelvora");
  EXPECT_EQ(window.minimumSize(), QSize(851, 650));
  EXPECT_EQ(window.router().currentRoute(), "/login");
  window.router().offAll("/login");
  ServiceLocator::instance().clear();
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
