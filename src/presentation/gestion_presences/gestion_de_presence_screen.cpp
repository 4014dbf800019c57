/*
 * Builds the widget tree of one collaborator's attendance page and keeps its values current. The
 * constructor lays out the analysis and the history, connects to the controller and fills in the
 * values. Each later changed signal runs showValues again, which reads the controller's fields and
 * looks up the labels by object name, so the names given during building are the link between
 * layout and data. The history rows take another path: the list view reads the controller's model
 * directly, and showValues only chooses between the list and the no-data view.
 */
#include "presentation/gestion_presences/gestion_de_presence_screen.h"

#include <algorithm>

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/clock.h"
#include "core/platform.h"
#include "core/translation_store.h"
#include "core/list/record_list_model.h"
#include "presentation/core/app_colors.h"
#include "presentation/core/date_format.h"
#include "presentation/core/hex_color.h"
#include "presentation/core/network_image.h"
#include "presentation/core/no_data_widget.h"
#include "presentation/core/page_text.h"
#include "presentation/gestion_presences/controllers/presence_controller.h"
#include "presentation/gestion_presences/widgets/presence_card.h"
#include "presentation/core/palette.h"
#include "presentation/core/widget_text.h"

namespace zelvora {
namespace {

const QColor kSlate(0x49, 0x4C, 0x5D);

// Phones write 3 px smaller, never below the smallest readable size.
int sized(int desktop) { return Platform::isPhone() ? std::max(11, desktop - 3) : desktop; }

// Hands the label back so that naming can be nested inside an addWidget call. The name has to be
// unique on the page, because showValues and textOf find the label by it.
QLabel* named(QLabel* label, const char* name) {
  label->setObjectName(QLatin1String(name));
  return label;
}

// The background of a plain QWidget is drawn from a style sheet only with WA_StyledBackground. The
// #tile selector keeps the style off the labels inside. The style argument must end with its own
// semicolon, since the border radius is appended right behind it.
QWidget* tile(QWidget* parent, const QString& style) {
  auto* box = new QWidget(parent);
  box->setAttribute(Qt::WA_StyledBackground);
  box->setObjectName(QStringLiteral("tile"));
  box->setStyleSheet(QStringLiteral("#tile { %1 border-radius: 10px; }").arg(style));
  return box;
}

// A tile with a title over a value.
QWidget* valueTile(QWidget* parent, const char* title, const char* valueName) {
  QWidget* box = tile(parent, QStringLiteral("background: #FDFDFE;"));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(10, 10, 10, 10);
  // sized(13) stays 13 on a desktop; on a phone 13 - 3 = 10 is raised to 11.
  QLabel* heading = textLabel(trText(title), sized(13), kSlate, QFont::Medium, box);
  heading->setWordWrap(true);
  column->addWidget(heading);
  // The dash stands until showValues finds this label under valueName and replaces it.
  QLabel* value = named(textLabel(QStringLiteral("-"), sized(18), kDark, QFont::Bold, box),
                        valueName);
  value->setWordWrap(true);
  column->addWidget(value);
  // The stretch takes the spare height, so title and value stay at the top when the neighbouring
  // tile makes the grid row taller.
  column->addStretch(1);
  box->setMinimumHeight(96);
  return box;
}

// One half of the banner's box: a label, an address and a time.
QWidget* checkHalf(QWidget* parent, const char* title, const char* adresseName,
                   const char* timeName) {
  auto* half = new QWidget(parent);
  auto* column = new QVBoxLayout(half);
  column->setContentsMargins(8, 4, 8, 4);
  column->setSpacing(2);
  column->addWidget(textLabel(trText(title), sized(12), QColor(0xFD, 0xFD, 0xFE, 200),
                              QFont::Medium, half));
  // Address and time start as a dash and get separate object names, since both halves of the
  // banner are built by this function and would otherwise be indistinguishable to showValues.
  QLabel* adresse = named(textLabel(QStringLiteral("-"), sized(12), QColor(0xFD, 0xFD, 0xFE),
                                    QFont::Normal, half),
                          adresseName);
  adresse->setWordWrap(true);
  column->addWidget(adresse);
  column->addWidget(named(textLabel(QStringLiteral("-"), sized(18), QColor(0xFD, 0xFD, 0xFE),
                                    QFont::Bold, half),
                          timeName));
  return half;
}

// A missing part becomes empty text but the spaces remain: no names at all give two spaces, not an
// empty string. Callers must trim before testing for emptiness.
QString fullName(const UserAccount& user) {
  return QString::fromStdString(user.firstName.value_or("") + " " + user.lastName.value_or("") +
                                " ");
}

}  // namespace

// The phone or desktop arrangement is chosen once, here; both use the same two builders. The
// builders must run before showValues, which fills the labels and the stack they create.
GestionPresenceScreen::GestionPresenceScreen(PresenceController* controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("GestionPresenceScreen"));
  const bool phone = Platform::isPhone();
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  if (phone) {
    auto* scroll = new QScrollArea(this);
    // The content follows the width of the viewport, which lets the word-wrapped labels break
    // lines instead of widening the page.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(10, 10, 10, 10);
    column->addWidget(buildAnalysis());
    column->addWidget(textLabel(trText("Historique de presence"), 16, kDark, QFont::Bold, content));
    column->addWidget(buildHistory(true));
    scroll->setWidget(content);
    outer->addWidget(scroll);
  } else {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(12);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of the section and becomes its ancestor. The labels are
    // still found by name, because findChild searches the whole tree below the page.
    scroll->setWidget(buildAnalysis());
    // The analysis and the history card both have stretch 1, so they share the width evenly.
    row->addWidget(scroll, 1);
    QWidget* card = tile(this, QStringLiteral("background: #FDFDFE;"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->addWidget(textLabel(trText("Historique de presence"), 18, kDark, QFont::Bold, card));
    column->addWidget(buildHistory(false), 1);
    row->addWidget(card, 1);
    outer->addLayout(row);
  }
  // Without a controller the page still builds, keeping its dashes and empty texts.
  if (controller_) {
    connect(controller_, &PresenceController::changed, this, &GestionPresenceScreen::showValues);
    // A refresh only repaints the visible rows; it neither reads the fields again nor touches the
    // labels.
    connect(controller_, &PageController::refreshed, this, [this] {
      if (history_) history_->viewport()->update();
    });
  }
  // The first fill shows what the controller already holds, since a changed signal sent before the
  // connection is not repeated.
  showValues();
}

// Returns a section parented to the page; the caller places it in a layout or a scroll area. The
// object names used here must match those in showValues.
QWidget* GestionPresenceScreen::buildAnalysis() {
  auto* section = new QWidget(this);
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(0, 0, 4, 0);
  column->setSpacing(12);
  // 1. The collaborator.
  auto* who = new QWidget(section);
  auto* whoRow = new QHBoxLayout(who);
  whoRow->setContentsMargins(0, 0, 0, 0);
  // The box has a fixed size and no layout, so the header keeps its shape while showValues deletes
  // and recreates the avatar inside it.
  avatarBox_ = new QWidget(who);
  avatarBox_->setFixedSize(60, 60);
  whoRow->addWidget(avatarBox_);
  auto* names = new QVBoxLayout;
  names->addWidget(textLabel(trText("Analyse de presence"), sized(13), kSlate, QFont::Medium, who));
  QLabel* name = named(textLabel(QString(), sized(22), kDark, QFont::Bold, who), "name");
  name->setWordWrap(true);
  names->addWidget(name);
  whoRow->addLayout(names, 1);
  column->addWidget(who);
  // 2. The banner.
  QWidget* banner = tile(section, QStringLiteral(
      "background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #2E3A59, stop:1 #4B5F8F);"));
  banner->setFixedHeight(240);
  auto* inBanner = new QVBoxLayout(banner);
  inBanner->setContentsMargins(16, 14, 16, 14);
  inBanner->addWidget(named(
      textLabel(QString(), sized(14), QColor(0xFD, 0xFD, 0xFE, 220), QFont::Medium, banner),
      "date"));
  QLabel* identity = named(
      textLabel(QString(), sized(26), QColor(0xFD, 0xFD, 0xFE), QFont::Bold, banner), "identity");
  identity->setWordWrap(true);
  inBanner->addWidget(identity);
  // Pushes the check-in and check-out box to the bottom of the fixed-height banner.
  inBanner->addStretch(1);
  QWidget* box = tile(banner, QStringLiteral("background: rgba(255, 255, 255, 40);"));
  auto* halves = new QHBoxLayout(box);
  halves->setContentsMargins(4, 6, 4, 6);
  halves->addWidget(checkHalf(box, "Débuté à", "checkInAdresse", "checkInTime"), 1);
  auto* divider = new QFrame(box);
  divider->setFrameShape(QFrame::VLine);
  divider->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 120);"));
  halves->addWidget(divider);
  halves->addWidget(checkHalf(box, "Terminé à", "checkOutAdresse", "checkOutTime"), 1);
  inBanner->addWidget(box);
  column->addWidget(banner);
  // 3. The warning.
  auto* warning = new QLabel(
      QStringLiteral("⚠ ") +
          trText("La fiabilité de cette fonctionnalité dépend de la localisation, mais aussi de "
                 "vos configurations."),
      section);
  warning->setWordWrap(true);
  QFont warningFont = warning->font();
  warningFont.setPixelSize(sized(12));
  warning->setFont(warningFont);
  warning->setStyleSheet(QStringLiteral("color: #FF9B00;"));
  column->addWidget(warning);
  // 4. Distance and map.
  auto* places = new QGridLayout;
  places->setSpacing(10);
  places->addWidget(valueTile(section, "Distance collaborateur - bureau", "distance"), 0, 0);
  mapTile_ = tile(section, QStringLiteral(
      "background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #CFE8D5, stop:1 #A9D3E9);"));
  // After the renaming, the #tile rule set by tile() no longer matches this widget, so the same
  // style is set again under the new name.
  mapTile_->setObjectName(QStringLiteral("mapTile"));
  mapTile_->setStyleSheet(QStringLiteral(
      "#mapTile { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #CFE8D5, "
      "stop:1 #A9D3E9); border-radius: 10px; }"));
  mapTile_->setCursor(Qt::PointingHandCursor);
  // A plain widget has no clicked signal, so the page watches the tile's events and reacts in
  // eventFilter.
  mapTile_->installEventFilter(this);
  auto* mapColumn = new QVBoxLayout(mapTile_);
  mapColumn->setContentsMargins(12, 12, 12, 12);
  QLabel* mapText = textLabel(trText("Ouvrir la position du collaborateur sur la Map"), sized(13),
                              kDark, QFont::Bold, mapTile_);
  mapText->setWordWrap(true);
  // Mouse events over the text go to the tile, the object that eventFilter compares against.
  mapText->setAttribute(Qt::WA_TransparentForMouseEvents);
  mapColumn->addWidget(mapText);
  places->addWidget(mapTile_, 0, 1);
  // 5. Hours.
  places->addWidget(valueTile(section, "Heures cumulées du mois", "monthHours"), 1, 0);
  places->addWidget(valueTile(section, "Heures cumulées du jour", "dayHours"), 1, 1);
  // Equal stretches keep the two columns the same width whatever the length of their texts.
  places->setColumnStretch(0, 1);
  places->setColumnStretch(1, 1);
  column->addLayout(places);
  column->addStretch(1);
  return section;
}

// The order of insertion matters: the list is index 0 and the no-data view index 1, and both
// showValues and showsNoData rely on these numbers.
QWidget* GestionPresenceScreen::buildHistory(bool phone) {
  historyStack_ = new QStackedWidget(this);
  history_ = new QListView(historyStack_);
  history_->setObjectName(QStringLiteral("history"));
  history_->setFrameShape(QFrame::NoFrame);
  history_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  history_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
  if (controller_) history_->setModel(controller_->history());
  (new PresenceCard(history_))->install(history_);
  historyStack_->addWidget(history_);
  historyStack_->addWidget(new NoDataWidget(controller_, historyStack_));
  if (phone) {
    // On a phone the list sits inside the page's scroll area, so it gets a fixed height of its
    // own. The window height is read once, during construction; the fallback of 650 gives 650 /
    // 1.5 = 433 px after truncation.
    const QWidget* top = window();
    const int height = top && top->height() > 0 ? top->height() : 650;
    historyStack_->setFixedHeight(static_cast<int>(height / 1.5));
  }
  return historyStack_;
}

// Index 1 is the no-data view added second in buildHistory. Before the stack exists the answer is
// false.
bool GestionPresenceScreen::showsNoData() const {
  return historyStack_ && historyStack_->currentIndex() == 1;
}

// Returning true ends the handling of the release on the map tile. Other events, and releases
// while there is no controller, go on to the base class.
bool GestionPresenceScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == mapTile_ && event->type() == QEvent::MouseButtonRelease && controller_) {
    controller_->openMap();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// An unknown name gives an empty string, the same result as a label without text, so the caller
// cannot tell the two apart.
QString GestionPresenceScreen::textOf(const QString& objectName) const {
  const auto* label = findChild<QLabel*>(objectName);
  return label ? label->text() : QString();
}

// Rewrites the values from the controller on each call instead of tracking what changed, so it can
// run any number of times. Without a controller it leaves the page as it is.
void GestionPresenceScreen::showValues() {
  if (!controller_) return;
  const PresenceController& c = *controller_;
  const UserAccount& user = c.viewedUser;
  // A name without a matching label is skipped silently, so renaming a label in buildAnalysis
  // means renaming it here too.
  const auto set = [this](const char* name, const QString& text) {
    if (auto* label = findChild<QLabel*>(QLatin1String(name))) label->setText(text);
  };
  // The avatar: the collaborator's colour (the page's when none) under the photo.
  delete avatar_;
  const QColor color = user.color ? HexColor::fromHex(*user.color).toQColor()
                                  : AppColors::bgColor.toQColor();
  avatar_ = new NetworkImage(QString::fromStdString(user.profileImage.value_or("")), color,
                             QSize(60, 60), NetworkImage::Shape::circle, 30, avatarBox_);
  // A child created after its parent became visible stays hidden until it is shown explicitly.
  avatar_->show();
  // With no first or last name and userId 42, the name label receives only spaces, while the
  // identity below is trimmed, found empty and becomes "42".
  const QString name = fullName(user);
  set("name", name);
  // In French whatever the locale, like every date of the page.
  QString date = QString::fromStdString(zelvora::tr(getLongFormatDate1().format(Clock::now())));
  // The emptiness test must come first, because an empty string has no character at index 0.
  if (!date.isEmpty()) date[0] = date[0].toUpper();
  set("date", date);
  // Whose record this is: the collaborator's name, else the collaborator's id.
  set("identity", name.trimmed().isEmpty() ? QString::number(c.userId) : name.trimmed());
  const Presence& today = c.presenceOfDay;
  set("checkInAdresse", orDash(today.checkInAdresse));
  set("checkInTime", timeText(today.checkInAt));
  set("checkOutAdresse", orDash(today.checkOutAdresse));
  set("checkOutTime", timeText(today.checkOutAt));
  set("distance", QString::fromStdString(c.distanceText));
  set("monthHours", hoursText(c.monthHours));
  set("dayHours", hoursText(today.heureCumuleDuJour));
  // The choice rests on the controller's presences while the rows come from its history model, so
  // the two have to change together for the right view to show.
  if (historyStack_) historyStack_->setCurrentIndex(c.presences.empty() ? 1 : 0);
}

}  // namespace zelvora
