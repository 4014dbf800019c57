/*
 * Shows the clients as a searchable list of cards, with a side form where the page has a side
 * panel, and a separate form page for creating or editing. The list screen passes a client to the
 * form page through the controller's clientEdit, which it sets before opening the route. Saves,
 * type changes and deletions run as detached tasks on the controller, whose signals then make the
 * list repaint or the side form follow the new holder.
 */
#include "presentation/gestion_client/gestion_client_screen.h"

#include <QListView>
#include <QVBoxLayout>

#include "core/detached_task.h"
#include "core/platform.h"
#include "core/translation_store.h"
#include "infrastructure/navigation/routes.h"
#include "presentation/core/app_loading_overlay.h"
#include "presentation/core/components/card_actions.h"
#include "presentation/core/components/client_card.h"
#include "presentation/core/components/client_card_add.h"
#include "presentation/core/components/confirm_card_delete.h"
#include "presentation/core/components/list_page.h"
#include "presentation/core/navigator.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_text_search.h"
#include "presentation/gestion_client/controllers/client_controller.h"
#include "presentation/core/widget_text.h"

namespace zelvora {
namespace {

// The type menu of a card: the three labels in the type's colour.
Popover* openTypeMenu(QWidget* anchor, ClientType current, std::function<void(ClientType)> chosen) {
  // The entries are built before the popover exists, yet their click handlers must close it, so
  // they share a holder that is filled once the popover is open. The QPointer inside becomes null
  // if the popover is destroyed first, and a click then skips the dismissal.
  auto popover = std::make_shared<QPointer<Popover>>();
  auto* content = new QWidget();
  content->setToolTip(QStringLiteral("changer le type"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(5, 5, 5, 5);
  column->setSpacing(4);
  const QColor color = ClientCard::typeColor(current);
  for (ClientType t : {ClientType::REVENDEUR, ClientType::PARTICULIER, ClientType::ENTREPRISE}) {
    XButton* entry = XButton::primaryFull(
        [popover, chosen, t] {
          if (*popover) (*popover)->dismiss();
          chosen(t);
        },
        QString::fromLatin1(enumLabel(t).data()),
        {.background = color, .borderColor = color, .textColor = QColor(0xFD, 0xFD, 0xFE)});
    entry->setObjectName(QString::fromLatin1(enumName(t).data()));
    column->addWidget(entry);
  }
  *popover = Popover::open(anchor, content, {.size = QSize(160, 120), .background = color});
  return *popover;
}

}  // namespace

GestionClientScreen::GestionClientScreen(std::shared_ptr<ClientController> controller,
                                         std::string route, QWidget* parent)
    : ListScreenOf(std::move(controller), std::move(route), parent) {
  setObjectName(QStringLiteral("GestionClientScreen"));
  const bool access = Routes::haveRoleAccess(route_);
  ClientController* c = controller_.get();
  auto* search = new XTextSearch([c](const QString& t) { c->searchClient(t); }, [] {},
                                 trText("Rechercher un client"));
  search->setObjectName(QStringLiteral("search"));
  // Stays an empty function when the role has no access to the route, and the list page is then
  // built without an action for adding.
  std::function<void()> plus;
  if (access) {
    plus = [c] {
      // Must come before the route opens, because the form page reads clientEdit once, in its
      // constructor. Without it the form would open with whatever client was last put there, such
      // as one chosen for editing on a card.
      c->clientEdit->set(ClientController::newClient());
      openRoute("/clients/create");
    };
  }
  setPage(new ListPage(c, c->listClientDisplay, search, std::move(plus), trText("Nouveau client")),
          QStringLiteral("cards"));

  cards_ = new ClientCard(access, this);
  cards_->install(list());
  handleCardActions();
  // The flag's value carries no meaning: refreshApp flips it, and the change alone asks for a
  // repaint.
  connect(&c->refreshFlag, &ObservableBase::changed, this, [this] {
    list()->viewport()->update();
    buildSideForm();
  });
  // A save gives the controller a new holder object, which the connection made on the old one
  // cannot hear. Building again moves the connection to the current holder.
  connect(c, &ClientController::holdersReplaced, this, [this] { buildSideForm(); });
  buildSideForm();
}

void GestionClientScreen::buildSideForm() {
  if (!page()->sidePanel()) return;
  ClientController* c = controller_.get();
  // Dropping the earlier connection first keeps repeated calls from piling up several on one
  // holder. On the first call the connection is still empty and disconnecting it does nothing.
  disconnect(sideHolder_);
  sideHolder_ = connect(c->clientSideForm.get(), &ObservableBase::changed, this,
                        [this] { buildSideForm(); });
  const std::shared_ptr<Client> opened = c->clientSideForm->value();
  // This method also runs on a plain refresh, so the opened client and the present form are
  // checked before a new form takes the place of one that may hold typed text.
  if (!sideOpening_.needsBuild(opened, sideForm())) return;
  QPointer<ClientController> guard(c);
  auto* form = new ClientCardAdd(
      opened,
      [guard](std::shared_ptr<Client> client) {
        // False keeps the user on the list after the save, since the side form has no page of its
        // own to leave.
        if (guard) startDetached(guard->addNewClient(std::move(client), false), "addNewClient");
      });
  page()->setSideForm(form);
}

void GestionClientScreen::cardAction(const QString& action, const QModelIndex& index,
                                     const QRect& rect) {
  const Client* shown = RecordListModel::recordAt<Client>(index);
  if (!shown) return;
  // Copied because the pointer leads into the list's own record, while the menu and confirmation
  // handlers run later, when that row may have changed or gone.
  const Client client = *shown;
  ClientController* c = controller_.get();
  QPointer<ClientController> guard(c);
  QWidget* anchor = cardAnchor(list(), rect);
  if (action == QStringLiteral("type")) {
    openTypeMenu(anchor, ClientCard::typeOf(client), [guard, client](ClientType type) {
      if (!guard) return;
      Client changed = client;
      changed.clientType = type;
      // The card shows the new type once it is stored.
      startDetached(guard->updateClient(changed), "updateClient");
    });
  } else if (action == QStringLiteral("contact")) {
    openContactMenu(anchor, {.phone = QString::fromStdString(client.telephone.value_or("")),
                             .email = client.email ? std::optional(QString::fromStdString(*client.email))
                                                   : std::nullopt,
                             .onOrder = {}});
  } else if (action == QStringLiteral("edit")) {
    // The form gets its own copy, id included, so typing in it does not alter the card before a
    // save.
    c->clientEdit->set(std::make_shared<Client>(client));
    openRoute("/clients/create");
  } else if (action == QStringLiteral("delete")) {
    confirmCardDelete(list(), rect, c, &ClientController::deletedClient, client,
                      "deletedClient");
  }
}

AddClientScreen::AddClientScreen(std::shared_ptr<ClientController> controller)
    : FormScreen(std::move(controller)) {
  setObjectName(QStringLiteral("AddClientScreen"));
  QPointer<ClientController> guard(controller_.get());
  // The form works on the client found in clientEdit at this moment; a later change of the holder
  // does not reach it.
  form_ = new ClientCardAdd(
      controller_->clientEdit->value(),
      [guard](std::shared_ptr<Client> client) {
        if (guard) startDetached(guard->addNewClient(std::move(client), true), "addNewClient");
      },
      this);
  centreForm(380, 360);
}

}  // namespace zelvora
