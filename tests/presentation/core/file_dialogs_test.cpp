// The system's file dialogs open in the user's own folders (pictures to pick a
// picture, documents to save a document), never in the working directory.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTimer>

#include <functional>

#include "platform/files/dialog_file_picker.h"
#include "presentation/core/components/image_picker.h"
#include "presentation/core/util/path/printer_picker.h"
#include "support/temp_dir.h"
#include "support/widget_test.h"

namespace zelvora {
namespace {

class FileDialogsTest : public test::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    home = QString::fromStdString(folder.path().string());
    savedHome = qgetenv("HOME");
    savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + "/.config").toUtf8());
  }
  void TearDown() override {
    qputenv("HOME", savedHome);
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
      if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
        seen = dialog->directory().absolutePath();
        dialog->reject();
      }
    });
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
  ASSERT_NE(QDir::currentPath(), home);
  // Without those folders: the home folder.
  EXPECT_EQ(startFolder([&] { DialogImagePicker().pickImage(window.get()); }), home);

  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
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

}  // namespace
}  // namespace zelvora
