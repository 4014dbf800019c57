/*
 * Opens the discount approval dialog over a bare window at a desktop and a phone size, has a
 * password refused, and saves each result as a PNG. The fixture prepares fonts, background colour
 * and output folder; the test then runs the same open, type, submit, grab and close round per
 * size.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

#include "core/platform.h"
#include "presentation/core/app_colors.h"
#include "presentation/core/app_fonts.h"
#include "presentation/core/x_text_field_text.h"
#include "presentation/vente/widgets/remise_approval_dialog.h"
#include "support/run_task.h"
#include "support/widget_test.h"

#ifndef ZELVORA_SCREENSHOT_DIR
#define ZELVORA_SCREENSHOT_DIR "screenshots"
#endif

namespace zelvora::test {
namespace {

class VenteScreenshotsTest : public WidgetTest {
 protected:
  void SetUp() override {
    AppFonts::install();
    WidgetTest::SetUp();
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, AppColors::bgColor.toQColor());
    window->setPalette(palette);
    // An existing folder also counts as success, so reruns pass.
    ASSERT_TRUE(QDir().mkpath(dir));
  }

  const QString dir = QStringLiteral(ZELVORA_SCREENSHOT_DIR);
};

// The discount approval over the window, with its refusal under the field.
TEST_F(VenteScreenshotsTest, RemiseApprovalDialog) {
  struct Case {
    PlatformKind kind;
    QSize size;
    const char* name;
  };
  const Case cases[] = {{PlatformKind::desktop, {851, 650}, "vente_remise_approval_desktop"},
                        {PlatformKind::phone, {390, 844}, "vente_remise_approval_phone"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Platform::setKind(c.kind);
    window->resize(c.size);
    settle();
    // The check answers false whatever is typed, so submitting ends in a refusal.
    RemiseApprovalDialog* dialog = RemiseApprovalDialog::open(
        window.get(), c.size, [](QString) -> QCoro::Task<bool> { co_return false; });
    QTest::keyClicks(dialog->passwordField()->lineEdit(), "motdepasse");
    runTask(dialog->valider());
    settle();
    const QRect card = dialog->card()->geometry();
    EXPECT_TRUE(QRect(QPoint(0, 0), c.size).contains(card));
    // A card squeezed below its minimum hint could lie inside the window and still cut its
    // content.
    EXPECT_GE(card.height(), dialog->card()->minimumSizeHint().height());
    const QString path = dir + "/" + c.name + ".png";
    EXPECT_TRUE(window->grab().save(path));
    EXPECT_GT(QFileInfo(path).size(), 0);
    // Ends this dialog before the next size opens another on the same window.
    dialog->finish(false);
    settle();
  }
}

}  // namespace
}  // namespace zelvora::test
