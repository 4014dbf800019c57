/*
 * Shows a framed drop-down of user accounts and reports the selected one through a callback. The
 * constructor starts loading the list and builds the drop-down from what the source already holds;
 * each change of the list then builds it afresh. The user's choice is kept as an id outside the
 * drop-down, so it survives these rebuilds and is looked up again in the new list. Without a
 * source there is no list, and only the frame is painted.
 */
#include "presentation/core/select_user_account.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "core/detached_task.h"
#include "infrastructure/session/session_view.h"
#include "presentation/core/app_colors.h"
#include "presentation/core/hex_color.h"
#include "presentation/core/network_image.h"
#include "presentation/core/surface.h"

namespace zelvora {
QWidget* SelectUserAccount::entryWidget(const UserAccount& user, bool darkInk) {
  auto* box = new QWidget();
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(5);
  auto* square = new NetworkImage(QString::fromStdString(user.profileImage.value_or("")),
                                  HexColor::fromHex(user.color.value_or("")).toQColor(),
                                  QSize(30, 30), NetworkImage::Shape::rounded, 10, box);
  row->addWidget(square);
  auto* text = new QLabel(SelectUserAccount::entryText(user), box);
  text->setTextFormat(Qt::RichText);
  // Where the room is narrow a long name goes on a second line rather than being cut.
  text->setWordWrap(true);
  QFont f = text->font();
  f.setPixelSize(12);
  text->setFont(f);
  if (darkInk) {
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, QColor(0x13, 0x13, 0x13));
    text->setPalette(palette);
  }
  row->addWidget(text);
  row->addStretch();
  return box;
}

QString SelectUserAccount::entryText(const UserAccount& user) {
  // The separator is part of the plain text: Ann and Lee give "Ann Lee | ", followed by the role
  // in bold. A missing name counts as empty.
  const QString names = QString::fromStdString(user.firstName.value_or("") + " " +
                                               user.lastName.value_or("") + " | ");
  const std::string_view role = enumLabel(user.role.value_or(UserRole::EMPLOYER));
  // The label renders rich text, so names and role are escaped; otherwise a "<" in a name would be
  // read as markup.
  return names.toHtmlEscaped() + QStringLiteral("<b>") +
         QString::fromUtf8(role.data(), static_cast<qsizetype>(role.size())).toHtmlEscaped() +
         QStringLiteral("</b>");
}

SelectUserAccount::SelectUserAccount(Selected onSelect, std::optional<std::int64_t> preselectedId,
                                     UserListSource* source, QWidget* parent)
    : QWidget(parent),
      onSelect_(std::move(onSelect)),
      preselectedId_(preselectedId),
      source_(source) {
  setObjectName(QStringLiteral("SelectUserAccount"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  if (source_) {
    // Connected before the load starts, so that a change signalled while it runs is not missed.
    connect(&source_->users(), &ObservableBase::changed, this, &SelectUserAccount::rebuild);
    startDetached(source_->getAllUser(), "SelectUserAccount getAllUser");
  }
  rebuild();
}

void SelectUserAccount::rebuild() {
  std::vector<UserAccount> users;
  if (source_) users = source_->users().items();
  const std::optional<UserAccount> current = SessionView::current().currentUser();

  // The account shown: the one the user chose, else the preselected one
  // (the current user when no account has that id), else the current user.
  std::optional<UserAccount> value = current;
  // Once the user has chosen, the preselected id no longer counts.
  const std::optional<std::int64_t> wanted = chosenId_ ? chosenId_ : preselectedId_;
  if (wanted) {
    const auto it = std::find_if(users.begin(), users.end(),
                                 [&](const UserAccount& u) { return u.id == wanted; });
    if (it != users.end()) value = *it;
  }

  if (dropDown_) {
    // Hidden at once so that it does not show beside its replacement, but deleted from the event
    // loop, since a rebuild could be triggered from within its own selection callback.
    dropDown_->hide();
    dropDown_->deleteLater();
    dropDown_ = nullptr;
  }
  if (!users.empty()) {
    std::vector<DropDownItem<UserAccount>> items;
    for (const UserAccount& user : users) {
      // The account is captured by value because the builder can be called after this loop and its
      // list are gone.
      items.push_back({user, [user] { return entryWidget(user, true); }});
    }
    dropDown_ = new XDropDownSimple<UserAccount>(
        std::move(items), value,
        [this](const UserAccount& chosen) {
          chosenId_ = chosen.id;
          if (onSelect_) onSelect_(chosen);
        },
        {.contentPadding = QMargins(8, 0, 8, 0), .fontSize = 12, .same = sameAccount}, this);
    layout()->addWidget(dropDown_);
  }
  // Runs on every rebuild, the one in the constructor included, so the callback also receives the
  // fresh record after a list change. If id 7 is wanted but not listed, it receives the current
  // user, if there is one; with no id wanted, nothing is reported.
  if (wanted && value && onSelect_) onSelect_(*value);
  update();
}

void SelectUserAccount::paintEvent(QPaintEvent*) {
  const QColor primary = AppColors::primaryMain.toQColor();
  Surface::paintWidget(
      *this, {.fill = primary, .border = primary, .borderWidth = 1, .corners = Corners::all(10)});
}

}  // namespace zelvora
