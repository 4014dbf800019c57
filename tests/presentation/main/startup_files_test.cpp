// The real binary on temporary data and config folders: what it leaves on
// disk is the user's alone, and its start-up lines carry no account code.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>

#include "domain/models/structure.h"
#include "domain/models/user_account.h"
#include "domain/store/local_database.h"
#include "support/run_app.h"
#include "support/temp_dir.h"

namespace zelvora {
namespace {

constexpr const char* kAccount = "Acc0untC0de0f40Characters000000000000000";

class StartupFilesTest : public ::testing::Test {
 protected:
  std::filesystem::path data() const { return dir_.path() / "data"; }
  std::filesystem::path config() const { return dir_.path() / "config"; }

  QString run() { return test::runApp(ZELVORA_APP_PATH, dir_.path(), data(), config()); }

  // Gives 0 when stat fails, so a missing path fails the comparison with 0700 or 0600 instead of
  // passing unnoticed. The mask drops the file type but keeps the setuid, setgid and sticky bits:
  // 0100600 becomes 0600.
  static unsigned modeOf(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
  }

  // Must come after run(), since it looks at what the binary left on disk.
  void expectPrivate() {
    for (const auto& folder : {data() / "Zelvora", data() / "Zelvora" / "Zelvora",
                               config() / "Zelvora"}) {
      EXPECT_EQ(modeOf(folder), 0700u) << folder;
    }
    for (const auto& file : {data() / "Zelvora" / "Zelvora" / "zelvora.mdb",
                             config() / "Zelvora" / "Zelvora.ini"}) {
      EXPECT_EQ(modeOf(file), 0600u) << file;
    }
  }

  test::TempDir dir_;
};

TEST_F(StartupFilesTest, AFirstStartMakesItsFoldersAndFilesPrivate) {
  run();
  expectPrivate();
  EXPECT_EQ(modeOf(data() / "Zelvora" / "Zelvora" / "zelvora.mdb-lock"), 0600u);
}

TEST_F(StartupFilesTest, FoldersOfAnEarlierInstallationBecomePrivateAndNoLineHoldsTheCode) {
  // Laid out as an earlier version did: folders 0755, files 0644.
  const std::filesystem::path store = data() / "Zelvora" / "Zelvora";
  std::filesystem::create_directories(store);
  std::filesystem::create_directories(config() / "Zelvora");
  {
    // The block ends the life of db before run() starts the binary on the same folder.
    auto db = store::openLocalDatabase(store);
    // The ids have to agree: structure 7 is the user's structureId and the currentStructureId
    // below, and user 3 is the userAccountId.
    Structure s{.id = 7, .apiObjetId = kAccount, .name = "Atelier"};
    UserAccount u{.id = 3, .apiObjetId = kAccount, .structureId = 7, .firstName = "Awa",
                  .role = UserRole::MANAGER};
    db->collection<Structure>().put(s);
    db->collection<UserAccount>().put(u);
  }
  {
    // QSettings writes pending values at the latest when destroyed, so the ini file exists by the
    // time its mode is changed below.
    QSettings prefs(QString::fromStdString((config() / "Zelvora" / "Zelvora.ini").string()),
                    QSettings::IniFormat);
    prefs.setValue("currentStructureId", 7);
    prefs.setValue("userAccountId", 3);
  }
  // Set explicitly because the umask may have narrowed the modes at creation; chmod ignores it.
  for (const auto& p : {data() / "Zelvora", store, config() / "Zelvora"}) ::chmod(p.c_str(), 0755);
  ::chmod((config() / "Zelvora" / "Zelvora.ini").c_str(), 0644);

  const QString out = run();
  // Finding the name proves the stored user was loaded and printed, so the code's absence below
  // can't come from empty output.
  EXPECT_TRUE(out.contains("firstName: Awa")) << out.toStdString();
  EXPECT_TRUE(out.contains("apiObjetId: ****")) << out.toStdString();
  EXPECT_FALSE(out.contains(kAccount)) << out.toStdString();
  expectPrivate();
}

}  // namespace
}  // namespace zelvora
