// The real binary paints its first frame without the feature modules' libraries and with one
// fill thread at most, then loads each module when a document, a chart, a camera page, an
// export or a position is asked for (zelvora --check-modules).
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>

#include "support/temp_dir.h"

namespace zelvora {
namespace {

// The libraries of the modules' features, none of which the first frame needs.
const char* const kHeavyLibraries[] = {
    "libcairo",          "libpango",        "librsvg",           "libzint",
    "libcups",           "libQt6Pdf",       "libQt6Charts",      "libQt6Multimedia",
    "libQt6Positioning", "libxlsxwriter",   "libZXing",          "libzelvora_",
};

// Small libraries linked into the executable (from their archives, or header-only), so the
// loader maps no shared object for them.
const char* const kLinkedInLibraries[] = {"libfmt", "liblmdb", "libsodium", "libxxhash"};

TEST(ModuleLoadingTest, FirstFrameMapsNoModuleThenEachModuleWorks) {
  test::TempDir dir;
  QProcess app;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", QString::fromStdString(dir.path().string()));
  env.insert("XDG_DATA_HOME", QString::fromStdString((dir.path() / "data").string()));
  env.insert("XDG_CONFIG_HOME", QString::fromStdString((dir.path() / "config").string()));
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("ZELVORA_BACKEND_URL", "http://127.0.0.1:9");  // refused: nothing leaves the machine
  app.setProcessEnvironment(env);
  app.setProcessChannelMode(QProcess::SeparateChannels);
  app.start(QString::fromUtf8(ZELVORA_APP_PATH), {"--check-modules"});
  ASSERT_TRUE(app.waitForFinished(120000));
  const QString out = QString::fromUtf8(app.readAllStandardOutput());
  const std::string shown = out.toStdString() + QString::fromUtf8(app.readAllStandardError()).toStdString();
  EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << shown;
  EXPECT_EQ(app.exitCode(), 0) << shown;

  QStringList before;
  QStringList after;
  for (const QString& line : out.split('\n')) {
    if (line.startsWith("mapped ")) before << line.mid(7);
    if (line.startsWith("mapped-after ")) after << line.mid(13);
  }
  ASSERT_TRUE(out.contains("first frame\n")) << shown;
  ASSERT_FALSE(before.isEmpty()) << shown;
  EXPECT_TRUE(before.filter("libQt6Widgets").size() == 1) << shown;
  for (const char* heavy : kHeavyLibraries) {
    EXPECT_TRUE(before.filter(heavy).isEmpty()) << heavy << " mapped before the first frame";
  }
  for (const char* linked : kLinkedInLibraries) {
    EXPECT_TRUE(before.filter(linked).isEmpty()) << linked << " loaded as a shared object";
  }
  // Qt's fill threads: one at most before the first frame, the pool's usual size after it.
  const QStringList pooled = out.split('\n').filter(QRegularExpression("^pooled threads \\d+$"));
  ASSERT_EQ(pooled.size(), 1) << shown;
  EXPECT_LE(pooled.first().section(' ', 2).toInt(), 1) << shown;
  EXPECT_TRUE(out.contains("check fill pool ok")) << shown;

  for (const char* check : {"document", "chart", "camera", "export", "position"}) {
    EXPECT_TRUE(out.contains(QString("check %1 ok").arg(check))) << check << "\n" << shown;
  }
  EXPECT_TRUE(out.contains("modules pdf_view,documents,charts,multimedia,spreadsheets,positioning\n"))
      << shown;
  for (const char* loaded : {"libcairo", "libQt6Pdf", "libQt6Charts", "libQt6Multimedia",
                             "libxlsxwriter", "libQt6Positioning", "libzelvora_documents"}) {
    EXPECT_FALSE(after.filter(loaded).isEmpty()) << loaded << " not loaded by its module";
  }
}

}  // namespace
}  // namespace zelvora
