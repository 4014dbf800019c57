// The bundled type faces: registered at start-up, and a missing face never
// stops it.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QLabel>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "presentation/core/app_fonts.h"
#include "presentation/main/app_startup.h"
#include "support/fresh_process.h"
#include "support/temp_dir.h"

namespace zelvora {
namespace {

TEST(AppFontsTest, AMissingFaceIsNamedOnceAndStartUpGoesOn) {
  test::TempDir empty;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(AppFonts::install(QString::fromStdString(empty.path().string())));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  EXPECT_NE(out.find("poppins-latin-400-normal.ttf"), std::string::npos) << out;
  EXPECT_TRUE(QApplication::font().families().contains(QStringLiteral("sans-serif")));
}

// The family of the face that draws `text` (one run).
QString drawnWith(const QFont& font, const QString& text) {
  QTextLayout layout(text, font);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  const QList<QGlyphRun> runs = layout.glyphRuns();
  return runs.size() == 1 ? runs.first().rawFont().familyName() : QString();
}

// Both families drawn with their own faces in every weight the screens use.
void expectBothFamilies() {
  // Asked for by name, each family is drawn with its bundled faces.
  for (const QString& family : {QStringLiteral("Poppins"), QStringLiteral("Raleway")}) {
    EXPECT_TRUE(QFontInfo(QFont(family)).family().startsWith(family)) << family.toStdString();
    QFont italic(family);
    italic.setItalic(true);
    EXPECT_TRUE(QFontInfo(italic).italic()) << family.toStdString();
  }
  QLabel label(QStringLiteral("Connexion"));
  EXPECT_EQ(QFontInfo(label.font()).family(), QStringLiteral("Poppins"));
  // Every weight the screens use has its own face.
  for (int weight : {100, 300, 400, 500, 600, 700, 800, 900}) {
    const QFontInfo info(AppFonts::weighted(label.font(), weight));
    EXPECT_TRUE(info.family().startsWith(QStringLiteral("Poppins"))) << weight;
    EXPECT_EQ(info.weight(), weight) << weight;
  }
  // Latin letters are drawn by each family's Latin half itself, the extended-Latin ones by its
  // other half, in every weight.
  for (const QFont& font : {label.font(), AppFonts::weighted(label.font(), 500),
                            AppFonts::weighted(label.font(), 700), QFont(QStringLiteral("Raleway"))}) {
    const QString latin = drawnWith(font, QStringLiteral("Connexion"));
    const QString ext = drawnWith(font, QStringLiteral("\u0151\u0142"));
    const std::string shown = font.families().join(QLatin1Char(',')).toStdString();
    // The face the toolkit keeps for the family holds the Latin letters (not the other half,
    // which would send every text through a fallback lookup).
    EXPECT_TRUE(QRawFont::fromFont(font).supportsCharacter(QLatin1Char('C'))) << shown;
    // (A face reached by substitution may report its family in lower case.)
    EXPECT_TRUE(latin.compare(QFontInfo(font).family(), Qt::CaseInsensitive) == 0 &&
                !latin.endsWith(QLatin1String(" Ext"), Qt::CaseInsensitive))
        << shown << ": " << latin.toStdString();
    EXPECT_EQ(ext.compare(latin + QStringLiteral(" Ext"), Qt::CaseInsensitive), 0)
        << shown << ": " << ext.toStdString();
  }
}

TEST(AppFontsTest, StartUpRegistersBothFamiliesThroughTheCachedFolder) {
  // A process registers the faces once: the test needs a process that has not yet.
  test::inFreshProcess([] {
    test::TempDir cache;
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(cache.path().string()));
    AppStartup::setUpApplication();
    AppFonts::install();
    expectBothFamilies();
    // The faces lie in the folder and fontconfig keeps what it read of them: the next start
    // reads none of them.
    const QString folder = AppFonts::facesFolder();
    ASSERT_TRUE(folder.startsWith(QString::fromStdString(cache.path().string())));
    for (const QString& name : AppFonts::files()) {
      EXPECT_TRUE(QFile::exists(folder + QLatin1Char('/') + name)) << name.toStdString();
    }
    FcCache* kept = FcDirCacheLoad(reinterpret_cast<const FcChar8*>(QFile::encodeName(folder).constData()),
                                   nullptr, nullptr);
    EXPECT_NE(kept, nullptr);
    if (kept) FcDirCacheUnload(kept);
  });
}

TEST(AppFontsTest, AnUnwritableCacheFolderStillGivesBothFamilies) {
  // A process registers the faces once: the test needs a process that has not yet.
  test::inFreshProcess([] {
    test::TempDir dir;
    const std::filesystem::path blocked = dir.path() / "not-a-folder";
    std::ofstream(blocked) << "x";
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(blocked.string()));
    AppStartup::setUpApplication();
    AppFonts::install();
    expectBothFamilies();
  });
}

// A start on the sign-in page registers the faces it draws alone, through a folder of their
// own that fontconfig keeps, and the rest after its first frame, without a change of the
// application's font then.
TEST(AppFontsTest, TheSignInPagesFacesComeFirstAndTheOthersAfterItsFirstFrame) {
  // A process registers the faces once: the test needs a process that has not yet.
  test::inFreshProcess([] {
    test::TempDir cache;
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(cache.path().string()));
    AppStartup::setUpApplication();
    ASSERT_TRUE(AppFonts::installFirstFaces());
    const QDir first(AppFonts::facesFolder() + QStringLiteral("-first"));
    EXPECT_EQ(first.entryList(QDir::Files), AppFonts::firstFiles());
    const QStringList families = QFontDatabase::families();
    EXPECT_FALSE(std::any_of(families.begin(), families.end(), [](const QString& family) {
      return family.startsWith(QLatin1String(AppFonts::themeFamily));
    }));
    QLabel label(QStringLiteral("Connexion"));
    for (int weight : {300, 400, 500, 600, 900}) {
      const QFontInfo info(AppFonts::weighted(label.font(), weight));
      EXPECT_TRUE(info.family().startsWith(QStringLiteral("Poppins"))) << weight;
      EXPECT_EQ(info.weight(), weight) << weight;
    }
    const QFont font = QApplication::font();
    ASSERT_TRUE(AppFonts::install());
    EXPECT_EQ(QApplication::font(), font);
    expectBothFamilies();
  });
}

TEST(AppFontsTest, ADamagedOrChangedCopyIsWrittenAgain) {
  test::TempDir dir;
  const QString folder = QString::fromStdString((dir.path() / "faces").string());
  const QString source = QStringLiteral(":/assets/fonts");
  ASSERT_TRUE(AppFonts::copyFaces(source, folder));
  const QString cut = folder + QStringLiteral("/poppins-latin-400-normal.ttf");
  const QString stale = folder + QStringLiteral("/raleway-latin-400-normal.ttf");
  std::filesystem::resize_file(cut.toStdString(), 100);
  {
    // Same size, other bytes and time: an older face left by another version.
    QFile file(stale);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray zeros(64, '\0');
    file.write(zeros);
    file.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime);
  }
  ASSERT_TRUE(AppFonts::copyFaces(source, folder));
  for (const QString& copy : {cut, stale}) {
    QFile written(copy);
    QFile original(source + QLatin1Char('/') + QFileInfo(copy).fileName());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll() == original.readAll()) << copy.toStdString();
  }
  // A missing source face is reported, nothing is claimed copied.
  test::TempDir empty;
  EXPECT_FALSE(AppFonts::copyFaces(QString::fromStdString(empty.path().string()), folder));
}

}  // namespace
}  // namespace zelvora
