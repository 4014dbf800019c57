// The system's file dialogs open in the user's own folders (pictures to pick a
// picture, documents to save a document), never in the working directory, and
// read in French whatever the system's language.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QAbstractProxyModel>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLocale>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/files/dialog_file_picker.h"
#include "presentation/core/components/image_picker.h"
#include "presentation/core/util/path/printer_picker.h"
#include "presentation/main/app_startup.h"
#include "support/fresh_process.h"
#include "support/temp_dir.h"
#include "support/widget_test.h"

namespace zelvora {
namespace {

// Opens the program's file dialogs with the home folder moved to a temporary one, and checks where
// they start and how they write sizes and dates. The fixture swaps HOME and XDG_CONFIG_HOME before
// a test and puts them back afterwards. The first test hands each picker to startFolder, which
// reads the open dialog from a timer and closes it. The second also sets the language variables,
// looks at a dialog's list through its models, and restores the variables at the end.
class FileDialogsTest : public test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    home = QString::fromStdString(folder.path().string());
    savedHome = qgetenv("HOME");
    savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.toUtf8());
    // On Linux, QStandardPaths can take the pictures and documents folders from a file in the
    // config folder, so HOME alone would not keep them under the temporary one.
    qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
  }
  void TearDown() override {
    qputenv("HOME", savedHome);
    // qgetenv gives an empty array for a variable that is not set, so an empty saved value means
    // removing it.
    if (savedConfig.isEmpty()) {
      qunsetenv("XDG_CONFIG_HOME");
    } else {
      qputenv("XDG_CONFIG_HOME", savedConfig);
    }
    WidgetTest::TearDown();
  }

  // The folder the dialog that `open` shows starts in; the dialog is closed.
  static QString startFolder(const std::function<void()>& open) {
    QString seen;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      // The cast gives null while no file dialog is up, and the next tick looks again.
      if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
        seen = dialog->directory().absolutePath();
        dialog->reject();
      }
    });
    // Must start before open(), which blocks while its dialog is up; the ticks run inside the
    // dialog's own event loop.
    poll.start();
    open();
    return seen;
  }

  test::TempDir folder;
  QString home;
  QByteArray savedHome;
  QByteArray savedConfig;
};

TEST_F(FileDialogsTest, PicturesAndDocumentsOpenInTheUsersFolders) {
  // If the two were the same folder, a dialog opening in the working directory would pass the next
  // check.
  ASSERT_NE(QDir::currentPath(), home);
  // Without those folders: the home folder.
  EXPECT_EQ(startFolder([&] { DialogImagePicker().pickImage(window.get()); }), home);

  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // Stops before mkpath could create the pictures folder outside the temporary home.
  ASSERT_TRUE(pictures.startsWith(home)) << pictures.toStdString();
  ASSERT_TRUE(QDir().mkpath(pictures));
  ASSERT_TRUE(QDir().mkpath(documents));
  const struct {
    const char* what;
    std::function<void()> open;
    QString expected;
  } cases[] = {
      {"one picture", [&] { DialogImagePicker().pickImage(window.get()); }, pictures},
      {"several pictures", [&] { DialogImagePicker().pickImages(window.get()); }, pictures},
      {"a form's picture", [] { DialogFilePicker().pickImage(); }, pictures},
      {"a document to save",
       [&] { DialogSaveFileChooser().choosePath(window.get(), "facture_A1.pdf"); }, documents},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(startFolder(c.open), QDir(c.expected).absolutePath()) << c.what;
  }
}

// Under LANG=C, once the program is set up, the dialog's dates, times and
// sizes are the French ones.
TEST_F(FileDialogsTest, DatesAndSizesReadInFrenchUnderLangC) {
  // A nullopt stands for a variable that was not set, as distinct from one set to an empty text.
  std::vector<std::pair<const char*, std::optional<QByteArray>>> saved;
  // These outrank LANG, so they are cleared for LANG=C to decide.
  for (const char* name : {"LANG", "LANGUAGE", "LC_ALL", "LC_TIME", "LC_NUMERIC", "LC_MESSAGES"}) {
    saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name))
                                                             : std::nullopt);
    qunsetenv(name);
  }
  qputenv("LANG", "C");
  // A failed ASSERT inside the lambda returns from the lambda alone, so the restoring loop below
  // still runs.
  test::inFreshProcess([&] {
    ASSERT_EQ(QLocale::system().language(), QLocale::C);
    AppStartup::setUpApplication();
    const QString dir = home + "/Documents";
    ASSERT_TRUE(QDir().mkpath(dir));
    QFile file(dir + "/facture_A1.pdf");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 3000 / 1024 is about 2.93, so the size has decimals and its separator tells French from C.
    file.write(QByteArray(3000, 'x'));
    // Bytes still buffered would be written at close and replace the modification time set below.
    ASSERT_TRUE(file.flush());
    const QDateTime modified(QDate(2026, 12, 17), QTime(10, 24, 22));
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    file.close();

    QFileDialog dialog(window.get(), QStringLiteral("Enregistrer"), dir);
    // Only Qt's own dialog has the tree view and models read below.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    // What the dialog's list shows.
    QAbstractProxyModel* listed = dialog.proxyModel();
    ASSERT_NE(listed, nullptr);
    auto* files = qobject_cast<QFileSystemModel*>(listed->sourceModel());
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(dialog.findChild<QTreeView*>(QStringLiteral("treeView"))->model(), listed);
    const auto shown = [&](int column) {
      return listed->mapFromSource(files->index(file.fileName(), column)).data().toString();
    };
    // QFileSystemModel gathers file details in the background, so the date stays empty until the
    // event loop has run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown(3).isEmpty(); })) << "never listed";
    const QLocale french(QLocale::French, QLocale::France);
    EXPECT_EQ(shown(1), french.formattedDataSize(3000));
    EXPECT_EQ(shown(3), french.toString(modified, QLocale::ShortFormat));
    // The system's own forms differ.
    EXPECT_NE(shown(1), QLocale::system().formattedDataSize(3000));
    EXPECT_NE(shown(3), QLocale::system().toString(modified, QLocale::ShortFormat));
  });
  for (const auto& [name, value] : saved) {
    if (value) {
      qputenv(name, *value);
    } else {
      qunsetenv(name);
    }
  }
}

}  // namespace
}  // namespace zelvora
