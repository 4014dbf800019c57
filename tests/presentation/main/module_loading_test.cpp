// The real binary paints its first frame without the feature modules' libraries and with one
// fill thread at most, then loads each module when a document, a chart, a camera page, an
// export, a position or a request to the backend is asked for (zelvora --check-modules).
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTimer>

#include "support/temp_dir.h"
#include "support/test_backend.h"

namespace zelvora {
namespace {

// The libraries of the modules' features, none of which the first frame needs.
const char* const kHeavyLibraries[] = {
    "libcairo",          "libpango",        "librsvg",           "libzint",
    "libcups",           "libQt6Pdf",       "libQt6Charts",      "libQt6Multimedia",
    "libQt6Positioning", "libxlsxwriter",   "libZXing",          "libzelvora_",
    "libQt6Network",     "libQCoro6Network", "libgssapi_krb5",    "libkrb5",
    "libproxy",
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
  // The loopback backend answers the application's request while the test waits.
  test::TestBackend backend;
  ASSERT_TRUE(backend.start());
  env.insert("ZELVORA_BACKEND_URL", QString::fromStdString(backend.baseUrl()));
  app.setProcessEnvironment(env);
  app.setProcessChannelMode(QProcess::SeparateChannels);
  QEventLoop wait;
  QObject::connect(&app, &QProcess::finished, &wait, &QEventLoop::quit);
  QObject::connect(&app, &QProcess::errorOccurred, &wait, &QEventLoop::quit);
  QTimer::singleShot(120000, &wait, &QEventLoop::quit);
  app.start(QString::fromUtf8(ZELVORA_APP_PATH), {"--check-modules"});
  wait.exec();
  ASSERT_EQ(app.state(), QProcess::NotRunning);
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
  for (const char* check : {"document", "chart", "camera", "export", "position", "network"}) {
    EXPECT_TRUE(out.contains(QString("check %1 ok").arg(check))) << check << "\n" << shown;
  }
  EXPECT_TRUE(out.contains(
      "modules pdf_view,documents,charts,multimedia,spreadsheets,positioning,network\n"))
      << shown;
  EXPECT_EQ(backend.requestsTo("/api/contactUs/").size(), 1u);
  for (const char* loaded : {"libcairo", "libQt6Pdf", "libQt6Charts", "libQt6Multimedia",
                             "libxlsxwriter", "libQt6Positioning", "libzelvora_documents",
                             "libQt6Network", "libzelvora_network"}) {
    EXPECT_FALSE(after.filter(loaded).isEmpty()) << loaded << " not loaded by its module";
  }
}

}  // namespace
}  // namespace zelvora
