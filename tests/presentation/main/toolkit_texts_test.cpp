// The toolkit's own dialogs speak French, like the program, on a computer
// whose language is English.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLocale>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <optional>
#include <vector>

#include "presentation/core/date_picker_dialog.h"
#include "presentation/core/util/path/printer_picker.h"
#include "presentation/main/app_startup.h"
#include "support/fresh_process.h"

#ifndef ZELVORA_SCREENSHOT_DIR
// Must stay a plain string literal, because the test joins it to the file names at compile time.
// This fallback is relative to the working directory.
#define ZELVORA_SCREENSHOT_DIR "screenshots"
#endif

namespace zelvora {
namespace {

// The environment of an English computer, for this test's own process.
class EnglishComputer {
 public:
  EnglishComputer() {
    for (const char* name : {"LANG", "LC_ALL", "LC_MESSAGES", "LANGUAGE"}) {
      // The flag is kept beside the value because qgetenv gives an empty array both for an unset
      // variable and for one set to nothing.
      saved_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
    }
    qputenv("LANG", "en_US.UTF-8");
    qputenv("LC_ALL", "en_US.UTF-8");
    qputenv("LC_MESSAGES", "en_US.UTF-8");
    qputenv("LANGUAGE", "en_US");
  }
  ~EnglishComputer() {
    for (const Saved& s : saved_) {
      // A variable that was absent is removed again rather than left behind as an empty one.
      if (s.set) {
        qputenv(s.name, s.value);
      } else {
        qunsetenv(s.name);
      }
    }
  }

 private:
  struct Saved {
    const char* name;
    bool set;
    QByteArray value;
  };
  std::vector<Saved> saved_;
};

// Gives null until a visible top-level widget bears the name, and also when that widget is not a
// QDialog, so callers can poll it.
QDialog* shownDialog(const char* name) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == QLatin1String(name) && widget->isVisible()) {
      return qobject_cast<QDialog*>(widget);
    }
  }
  return nullptr;
}

TEST(ToolkitTextsTest, TheToolkitsDialogsSpeakFrenchOnAnEnglishComputer) {
  // Declared before the fresh process is started and alive until it has returned; the old values
  // come back at the end of the test.
  const EnglishComputer english;
  test::inFreshProcess([] {
    // Guards the premise: on a French system the later checks would pass without proving anything.
    // A failed ASSERT leaves only this lambda.
    ASSERT_EQ(QLocale::system().name(), QStringLiteral("en_US")) << "the computer speaks English";
    AppStartup::setUpApplication();

    // The printer picker, through its real dialog: its buttons.
    const std::vector<PrinterInfo> printers{
        {.url = QStringLiteral("ipp://127.0.0.1:631/printers/ticket"), .name = QStringLiteral("ticket")}};
    DialogPrinterPicker picker;
    QCoro::Task<std::optional<PrinterInfo>> picking =
        picker.pick(QStringLiteral("Selectionner une imprimante"), printers);
    QDialog* chooser = nullptr;
    // Waiting runs the event loop, and the condition stores the dialog it finds for the checks
    // below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (chooser = shownDialog("printerPicker")) != nullptr; }));
    auto* buttons = chooser->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Annuler"));
    // QPixmap::save does not create folders, so this comes before both screenshots.
    QDir().mkpath(QStringLiteral(ZELVORA_SCREENSHOT_DIR));
    EXPECT_TRUE(chooser->grab().save(QStringLiteral(ZELVORA_SCREENSHOT_DIR "/toolkit_printer_picker.png")));
    // Cancelling closes the dialog so that the pending pick can finish; the wait below checks that
    // it does, not what it returns.
    QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return picking.isReady(); }));

    // The date picker: the month's and the days' names.
    DatePickerDialog dates(QDate(2024, 12, 10));
    dates.show();
    // Qt's calendar widget gives its inner parts these object names. December follows from the 12
    // in the date above.
    auto* month = dates.calendar()->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text(), QStringLiteral("décembre"));
    auto* days = dates.calendar()->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_NE(days, nullptr);
    QStringList header;
    for (int column = 0; column < 7; ++column) {
      // Row 0 of the calendar's model holds the day names. Column 0 must give "lun.", so the
      // joined text also checks that the week starts on Monday.
      header << days->model()->index(0, column).data().toString();
    }
    EXPECT_EQ(header.join(' '), QStringLiteral("lun. mar. mer. jeu. ven. sam. dim."));
    EXPECT_EQ(dates.cancelButton()->text(), QStringLiteral("Annuler"));
    EXPECT_TRUE(dates.grab().save(QStringLiteral(ZELVORA_SCREENSHOT_DIR "/toolkit_date_picker.png")));
  });
}

}  // namespace
}  // namespace zelvora
