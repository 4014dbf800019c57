// The bundled type faces: registered at start-up, and a missing face never
// stops it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>

#include "presentation/core/app_fonts.h"
#include "presentation/main/app_startup.h"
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

TEST(AppFontsTest, StartUpRegistersBothFamilies) {
  AppStartup::setUpApplication();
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
}

}  // namespace
}  // namespace zelvora
