#include <gtest/gtest.h>

#include <string>

#include "presentation/core/app_colors.h"
#include "presentation/core/color_for.h"
#include "presentation/core/hex_color.h"
#include "presentation/core/personal_colors.h"
#include "core/service_locator.h"
#include "infrastructure/session/session_values.h"
#include "presentation/core/widget_text.h"
#include "domain/models/ennum/commande_status.h"
#include "domain/models/ennum/demande_depense_state.h"
#include "domain/models/ennum/facture_status.h"
#include "domain/models/ennum/recurrence_period.h"
#include "domain/models/ennum/tache_status.h"
#include "domain/models/ennum/user_role.h"

namespace zelvora {
namespace {

TEST(HexColor, FromHex) {
  struct Row {
    std::optional<std::string> text;
    std::uint32_t argb;
  };
  const Row rows[] = {
      {std::nullopt, 0xFF000000u},
      {"#1a2b3c", 0xFF1A2B3Cu},
      {"1a2b3c", 0xFF1A2B3Cu},
      {"1A2B3C", 0xFF1A2B3Cu},
      {"#801a2b3c", 0x801A2B3Cu},
      {"801a2b3c", 0x801A2B3Cu},
      {"#ff1a2b3c", 0xFF1A2B3Cu},
      {"#fff", 0x00000FFFu},  // 4 characters: no "ff" in front, transparent
      {"#666666", 0xFF666666u},
      {"#00000000", 0x00000000u},
      {"#1234567890", 0x34567890u},  // the low 32 bits of a longer number
      // Not hexadecimal: opaque black.
      {"", 0xFF000000u},
      {"#", 0xFF000000u},
      {"#12345g", 0xFF000000u},
      {"red", 0xFF000000u},
      {"-fff", 0xFF000000u},
      {" #1a2b3c", 0xFF000000u},
  };
  for (const Row& r : rows) {
    const auto text = r.text ? std::optional<std::string_view>(*r.text) : std::nullopt;
    EXPECT_EQ(HexColor::fromHex(text).value, r.argb) << r.text.value_or("(none)");
  }
}

TEST(HexColor, ToHexReadsBackForEveryAlpha) {
  EXPECT_EQ(HexColor::toHex(Color{0xFF1A2B3Cu}), "#ff1a2b3c");
  EXPECT_EQ(HexColor::toHex(Color{0x00000FFFu}), "#00000fff");
  for (int alpha = 0; alpha < 256; ++alpha) {
    const Color c = Color::fromArgb(alpha, 0x12, 0xAB, 0x07);
    EXPECT_EQ(HexColor::fromHex(HexColor::toHex(c)), c) << alpha;
  }
}

TEST(HexColor, PdfFormIgnoresAlpha) {
  EXPECT_EQ(HexColor::convertToPdfColor(Color{0x00FF0033u}), (PdfColor{1.0, 0.0, 0.2, 1.0}));
  EXPECT_EQ(HexColor::convertToPdfColor(Color{0xFFFFFFFFu}), AppColors::pdfGrey1);
  EXPECT_EQ(HexColor::convertToPdfColor(Color{0xFF494C5Du}), AppColors::pdfGrey7);
}

TEST(ColorFor, SameNameSameColour) {
  // Expected values worked out independently (64-bit wrap-around, UTF-16 units).
  struct Row {
    const char* text;
    std::uint32_t argb;
  };
  const Row rows[] = {
      {"abc", 0xFF016278u},
      {"", 0xFF000000u},
      {"Zelvora", 0xFF73A988u},
      {"Élodie Ngono", 0xFFD1CB2Fu},
      {"😀", 0xFF1B630Du},  // two UTF-16 units
      {"Le magasin de la rue principale, 24 heures sur 24", 0xFF8B9E50u},
  };
  testing::internal::CaptureStdout();
  for (const Row& r : rows) EXPECT_EQ(colorFor(r.text).value, r.argb) << r.text;
  const std::string console = testing::internal::GetCapturedStdout();
  EXPECT_EQ(console.substr(0, 6), "96354\n");
}

TEST(PersonalColors, GreyForAUserWithoutColour) {
  for (std::optional<std::string> none :
       {std::optional<std::string>(), std::optional<std::string>("")}) {
    PersonalColors colors([none] { return none; });
    EXPECT_EQ(colors.userColorPers().value, 0xFF666666u);
    EXPECT_EQ(colors.primaryPers().value, 0xFF666666u);
    EXPECT_EQ(colors.primaryMainPers().value, 0xFF444444u);
    EXPECT_EQ(colors.bgColorPers().value, 0xFF161616u);
    EXPECT_EQ(colors.bgColorCardPers().value, 0xFF282828u);
    EXPECT_EQ(colors.pdfPrimaryMain(), HexColor::convertToPdfColor(Color{0xFF444444u}));
    EXPECT_EQ(colors.pdfBgColorCard(), HexColor::convertToPdfColor(Color{0xFF282828u}));
  }
}

TEST(PersonalColors, KeptFromFirstUseUntilReload) {
  std::optional<std::string> userColor = "#80ff9966";
  PersonalColors colors([&] { return userColor; });
  // Truncated division, alpha kept: 0xff / 1.5 = 170, 0x99 / 1.5 = 102, 0x66 / 1.5 = 68.
  EXPECT_EQ(colors.primaryMainPers(), Color::fromArgb(0x80, 170, 102, 68));
  EXPECT_EQ(colors.bgColorPers(), Color::fromArgb(0x80, 56, 34, 22));
  EXPECT_EQ(colors.bgColorCardPers(), Color::fromArgb(0x80, 102, 61, 40));

  userColor = "#ff000000";  // the user chose a dark colour
  EXPECT_EQ(colors.userColorPers().value, 0x80FF9966u);
  colors.reloadColor();
  EXPECT_EQ(colors.userColorPers().value, 0xFF000000u);
  EXPECT_EQ(colors.primaryMainPers().value, 0xFF000000u);
  // After a reload both PDF colours are the fixed near-white.
  EXPECT_EQ(colors.pdfPrimaryMain(), HexColor::convertToPdfColor(AppColors::primaryMain));
  EXPECT_EQ(colors.pdfBgColorCard(), HexColor::convertToPdfColor(AppColors::bgColorCard));
}

// The contrast of known pairs, and the ink chosen on light, dark and middle grounds.
TEST(ReadableInk, ContrastAndChoice) {
  EXPECT_NEAR(contrastRatio(Qt::white, Qt::black), 21.0, 1e-9);
  EXPECT_NEAR(contrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
  EXPECT_EQ(composedOver(QColor(0, 0, 0, 128), Qt::white), QColor(127, 127, 127));
  EXPECT_EQ(readableInk(QColor(0x1E, 0x3A, 0x8A)), QColor(0xFD, 0xFD, 0xFE));
  EXPECT_EQ(readableInk(QColor(0xF5, 0xE6, 0x9B)), QColor(0x13, 0x13, 0x13));
  EXPECT_EQ(readableInk(QColor(0x77, 0x77, 0x77)), QColor(Qt::black));
  // Every grey level gets an ink that reads on it.
  for (int v = 0; v < 256; ++v) {
    const QColor ground(v, v, v);
    EXPECT_GE(contrastRatio(readableInk(ground), ground), 4.5) << v;
  }
}

// Every status badge and status menu (their colour is the label's own, at
// 90 % over the light page) writes its text at 4.5:1 or more; the white ink
// they all used before failed on some of them.
TEST(ReadableInk, StatusLabelsReadOnTheirColour) {
  std::vector<QString> labels;
  const auto add = [&labels](auto values) {
    for (const auto v : values) labels.push_back(labelOf(v));
  };
  add(enumValues<TacheStatus>());
  add(enumValues<CommandeStatus>());
  add(enumValues<DemandeDepenseState>());
  add(enumValues<RecurrencePeriod>());
  add(enumValues<FactureStatus>());
  int whiteFails = 0;
  for (const QString& label : labels) {
    const QColor ground = composedOver(statusBackground(label), Qt::white);
    EXPECT_GE(contrastRatio(statusInk(label), ground), 4.5) << label.toStdString();
    if (contrastRatio(QColor(0xFD, 0xFD, 0xFE), ground) < 4.5) ++whiteFails;
  }
  EXPECT_GT(whiteFails, 0) << "white text read on every status colour: the rule checks nothing";
}

// The colours follow the signed-in user: a sign-in or a logout gets the new
// user's colours at once; the same user's change of colour waits for reloadColor.
TEST(PersonalColors, FollowTheSignedInUser) {
  std::optional<std::int64_t> user = 7;
  std::optional<std::string> color = "#ff9966cc";
  PersonalColors colors([&] { return color; }, [&] { return user; });
  EXPECT_EQ(colors.primaryMainPers(), Color::fromArgb(0xFF, 102, 68, 136));
  EXPECT_EQ(colors.pdfPrimaryMain(), HexColor::convertToPdfColor(Color::fromArgb(0xFF, 102, 68, 136)));

  user = 8;  // the next user signs in
  color = "#ff336699";
  EXPECT_EQ(colors.userColorPers().value, 0xFF336699u);
  EXPECT_EQ(colors.primaryMainPers(), Color::fromArgb(0xFF, 34, 68, 102));
  EXPECT_EQ(colors.pdfPrimaryMain(), HexColor::convertToPdfColor(Color::fromArgb(0xFF, 34, 68, 102)));

  user.reset();  // logout: the login page
  color.reset();
  EXPECT_EQ(colors.primaryMainPers().value, 0xFF444444u);
  EXPECT_EQ(colors.bgColorPers().value, 0xFF161616u);

  user = 8;
  color = "#ff336699";
  EXPECT_EQ(colors.primaryMainPers(), Color::fromArgb(0xFF, 34, 68, 102));
  color = "#ff000000";  // the same user changes his colour
  EXPECT_EQ(colors.primaryMainPers(), Color::fromArgb(0xFF, 34, 68, 102));
  colors.reloadColor();
  EXPECT_EQ(colors.primaryMainPers().value, 0xFF000000u);
}

// The application's set reads who is signed in from the session.
TEST(PersonalColors, TheApplicationsSetFollowsTheSession) {
  auto session = std::make_shared<SessionValues>();
  ServiceLocator::instance().remove<SessionView>();
  ServiceLocator::instance().put<SessionView>(session);
  session->account = UserAccount{.id = 21};
  session->color = "#ff9966cc";
  EXPECT_EQ(PersonalColors::instance().primaryMainPers(), Color::fromArgb(0xFF, 102, 68, 136));
  session->account = UserAccount{.id = 22};
  session->color = "#ff336699";
  EXPECT_EQ(PersonalColors::instance().primaryMainPers(), Color::fromArgb(0xFF, 34, 68, 102));
  session->account.reset();
  session->color.reset();
  EXPECT_EQ(PersonalColors::instance().primaryMainPers().value, 0xFF444444u);
  ServiceLocator::instance().remove<SessionView>();
}

}  // namespace
}  // namespace zelvora
