/*
 * Shows the collaborators as cards with their presence of the day, and the form that serves
 * creation, editing and the user's own profile. The list screen puts an account in userAccountEdit
 * and then opens the form page, which picks it up when constructed. The form's save goes to one of
 * three controller methods, depending on the profile flag and on whether the account has an id.
 * Presences reach the cards through a lookup in the controller, so their arrival calls only for a
 * repaint.
 */
#include "presentation/gestion_collaborateurs/gestion_user_account_screen.h"

#include <QListView>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/detached_task.h"
#include "core/platform.h"
#include "core/translation_store.h"
#include "infrastructure/navigation/routes.h"
#include "infrastructure/session/session_view.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/components/card_actions.h"
#include "presentation/core/components/list_page.h"
#include "presentation/core/components/user_account_card.h"
#include "presentation/core/components/user_account_card_add.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/navigator.h"
#include "presentation/core/x_text_search.h"
#include "presentation/gestion_collaborateurs/controllers/user_account_controller.h"
#include "presentation/core/widget_text.h"

namespace zelvora {
namespace {

// Gives 0 when there is no signed-in user or the user has no id; the cards receive this as the
// viewer's id.
std::int64_t viewerAccountId() {
  const std::optional<UserAccount> me = SessionView::current().currentUser();
  return me && me->id ? *me->id : 0;
}

}  // namespace

GestionUserAccountScreen::GestionUserAccountScreen(
    std::shared_ptr<UserAccountController> controller, std::string route, QWidget* parent)
    : ListScreenOf(std::move(controller), std::move(route), parent) {
  setObjectName(QStringLiteral("GestionUserAccountScreen"));
  const bool access = Routes::haveRoleAccess(route_);
  UserAccountController* c = controller_.get();
  auto* search = new XTextSearch([c](const QString& t) { c->searchUserAccount(t); }, [] {},
                                 trText("Rechercher un collaborateur"));
  search->setObjectName(QStringLiteral("search"));
  std::function<void()> plus;
  if (access) {
    plus = [c] {
      // The new account has no id, which is what makes the form page's save create a collaborator
      // instead of updating one. It is set before the route opens because the form reads it on
      // construction.
      c->userAccountEdit->set(std::make_shared<UserAccount>());
      openRoute("/employers/create");
    };
  }
  setPage(new ListPage(c, c->listUserAccountDisplay, search, std::move(plus),
                       trText("Nouveau collaborateur/ employer")),
          QStringLiteral("cards"));

  QPointer<UserAccountController> guard(c);
  // The cards ask for a presence through this function instead of holding one, as presences arrive
  // after the list itself. It gives null while none is loaded, and also once the controller has
  // gone.
  cards_ = new UserAccountCard(access, access, viewerAccountId(),
                               [guard](std::int64_t id) -> const Presence* {
                                 return guard ? guard->presenceOf(id) : nullptr;
                               },
                               this);
  cards_->install(page()->listView());
  handleCardActions();
  auto repaint = [this] { page()->listView()->viewport()->update(); };
  connect(&c->refreshFlag, &ObservableBase::changed, this, repaint);
  connect(c, &UserAccountController::presencesChanged, this, repaint);
  // The side form still edits the account of the old holder after a creation, so it is built anew
  // on the empty account of the new one.
  connect(c, &UserAccountController::holdersReplaced, this, [this] { buildSideForm(); });
  buildSideForm();
}

void GestionUserAccountScreen::buildSideForm() {
  // A page without a side panel has no place for the form.
  if (!page()->sidePanel()) return;
  QPointer<UserAccountController> guard(controller_.get());
  page()->setSideForm(new UserAccountCardAdd(
      controller_->userAccountSideForm->value(),
      [guard](std::shared_ptr<UserAccount> a) {
        if (guard) startDetached(guard->addNewUserAccount(std::move(a), false), "addNewUserAccount");
      },
      {.isProfile = false, .showHours = Routes::roleController(route_)}));
}

void GestionUserAccountScreen::cardAction(const QString& action, const QModelIndex& index,
                                          const QRect& rect) {
  const UserAccount* shown = RecordListModel::recordAt<UserAccount>(index);
  if (!shown) return;
  // A copy is taken because the confirmation runs later, when the row behind the pointer may have
  // been changed or removed.
  const UserAccount account = *shown;
  UserAccountController* c = controller_.get();
  QPointer<UserAccountController> guard(c);
  QWidget* anchor = cardAnchor(page()->listView(), rect);
  if (action == QStringLiteral("contact")) {
    openContactMenu(anchor, {.phone = QString::fromStdString(account.phone.value_or("")),
                             .email = std::nullopt,
                             .onOrder = {}});
  } else if (action == QStringLiteral("edit")) {
    // The copy keeps the account's id, so the form page will save it as an update, and the card
    // stays unchanged while the user types.
    c->userAccountEdit->set(std::make_shared<UserAccount>(account));
    openRoute("/employers/create");
  } else if (action == QStringLiteral("delete")) {
    openDeleteConfirmation(anchor, [guard, account] {
      if (!guard) return;
      // The controller makes this check too, but asking here, at the moment of confirmation, keeps
      // the refresh and the "Effectuer" toast from following a refusal.
      if (const std::optional<QString> refused = guard->refusal(account, true)) {
        CustomToast::errorToast(*refused);
        return;
      }
      startDetached(guard->deletedUserAccount(account), "deletedUserAccount");
      guard->refreshApp();
      AppLoadingOverlay::instance()->showToast(QStringLiteral("Effectuer"));
    });
  } else if (action == QStringLiteral("presence")) {
    QVariantMap arguments;
    // The id travels as text in the route's arguments, with "0" for an account that has none.
    arguments.insert(QStringLiteral("userId"), QString::number(account.id.value_or(0)));
    openRoute("/presence", arguments);
  }
}

AddUserAccountScreen::AddUserAccountScreen(std::shared_ptr<UserAccountController> controller,
                                           bool isProfile, std::string route, QWidget* parent)
    : FormScreen(std::move(controller), parent) {
  setObjectName(isProfile ? QStringLiteral("ProfilScreen") : QStringLiteral("AddUserAccountScreen"));
  QPointer<UserAccountController> guard(controller_.get());
  std::shared_ptr<UserAccount> account;
  UserAccountCardAdd::Save save;
  if (isProfile) {
    // A copy of the signed-in user: the session itself never holds a typed password.
    account = std::make_shared<UserAccount>(SessionView::current().currentUser().value_or(UserAccount{}));
    save = [guard](std::shared_ptr<UserAccount> a) {
      if (guard) startDetached(guard->saveProfile(std::move(a)), "saveProfile");
    };
  } else {
    // The form takes the very object held by userAccountEdit; the list screen put a copy or a new
    // account there, so no listed record is touched.
    account = controller_->userAccountEdit->value();
    save = [guard](std::shared_ptr<UserAccount> a) {
      if (!guard) return;
      // An id marks an account that already exists: it is updated, and one without an id is
      // created.
      if (a->id) {
        startDetached(guard->updateUserAccount(std::move(a)), "updateUserAccount");
      } else {
        startDetached(guard->addNewUserAccount(std::move(a), true), "addNewUserAccount");
      }
    };
  }
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("formScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  form_ = new UserAccountCardAdd(std::move(account), std::move(save),
                                 {.isProfile = isProfile, .showHours = Routes::roleController(route)});
  // The scroll area becomes the form's parent and owner here, and being resizable it fits the form
  // to its width.
  scroll->setWidget(form_);
  // The page's own background shows around the form.
  scroll->viewport()->setAutoFillBackground(false);
  form_->setAutoFillBackground(false);
  scroll_ = scroll;
}

void AddUserAccountScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (Platform::isPhone()) {
    scroll_->setGeometry(rect());
    return;
  }
  // The form takes the window's width divided by 2.7, but at least 420 and never more than the
  // screen's own width. With both widths at 1600 that gives 592, placed at x = 504; at 1000 the
  // quotient is 370, so 420 applies, at x = 290; at 400 the form fills the width.
  const int w = std::min(width(), std::max(420, static_cast<int>(window()->width() / 2.7)));
  // Centres the form across the page and leaves 10 pixels free above and below it.
  scroll_->setGeometry((width() - w) / 2, 10, w, height() - 20);
}

}  // namespace zelvora
