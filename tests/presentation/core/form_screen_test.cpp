// The centred card of a full-page form (FormScreen::centreForm): its width
// from the window, its height from the form, and the whole page on phones.
#include <gtest/gtest.h>

#include <QWidget>
#include <memory>

#include "core/platform.h"
#include "presentation/core/components/form_screen.h"
#include "support/widget_test.h"

namespace zelvora {
namespace {

struct PlainController {};

// The height is the only input that varies. The hint's width of 200 turns up in none of the
// expected rectangles.
class FormOfHeight final : public QWidget {
 public:
  explicit FormOfHeight(int height) : height_(height) {}
  QSize sizeHint() const override { return {200, height_}; }

 private:
  int height_;
};

class CentredFormPage final : public FormScreen<PlainController, QWidget> {
 public:
  CentredFormPage(int formHeight, int least, int leastHeight)
      : FormScreen(std::make_shared<PlainController>()) {
    // centreForm takes no form, so form_ is set and parented before the call. The parent owns the
    // form, which therefore goes when the test deletes the page.
    form_ = new FormOfHeight(formHeight);
    form_->setParent(this);
    centreForm(least, leastHeight);
  }
};

class FormScreenTest : public test::WidgetTest {};

TEST_F(FormScreenTest, CentresTheFormOnDesktopsAndFillsThePageOnPhones) {
  // The window is 1000 wide: a 2.7th of it is 370.
  struct Case {
    const char* what;
    bool phone;
    QSize page;
    int formHeight, least, leastHeight;
    QRect expected;
  };
  // Left is half of what remains: (800 - 370) / 2 = 215, or 210 when least raises the width to
  // 380. A form 200 high is raised to 360, and one 900 high is cut to 600 - 2 * 10 = 580.
  const Case cases[] = {
      {"least wider than the share", false, {800, 600}, 200, 380, 360, {210, 10, 380, 360}},
      {"the share, the form's height", false, {800, 600}, 500, 300, 360, {215, 10, 370, 500}},
      {"too tall: the page's height", false, {800, 600}, 900, 300, 360, {215, 10, 370, 580}},
      {"narrow page: its width", false, {350, 600}, 200, 380, 360, {0, 10, 350, 360}},
      {"phone: the whole page", true, {800, 600}, 200, 380, 360, {0, 0, 800, 600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set before the page is built, and kept until the end of the loop body, after the page is
    // deleted.
    ScopedPlatformKind kind(c.phone ? PlatformKind::phone : PlatformKind::desktop);
    auto* page = place(new CentredFormPage(c.formHeight, c.least, c.leastHeight), c.page);
    test::settle();
    EXPECT_EQ(page->form()->geometry(), c.expected);
    delete page;
  }
}

}  // namespace
}  // namespace zelvora
