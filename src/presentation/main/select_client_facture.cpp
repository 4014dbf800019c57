/*
 * Offers a choice of client through a drop-down. The constructor settles the ordered entries, logs
 * them, pairs each with a function that makes its label, and hands them to the drop-down with the
 * selection and the change action. The walk-in entry is made from the session's current structure,
 * which must then be set.
 */
#include "presentation/main/select_client_facture.h"

#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

#include "core/clock.h"
#include "core/log.h"
#include "domain/models/console_text.h"
#include "domain/providers/session_state.h"
#include "presentation/core/x_drop_down_simple1.h"

namespace zelvora {
namespace {

// A name on one line where there is room for it, else wrapped at its blanks:
// never cut.
class ClientName final : public QLabel {
 public:
  explicit ClientName(const QString& text) : QLabel(text) { setWordWrap(true); }

  // The width is that of the text on one line plus its margins and one spare pixel: a 100 pixel
  // text without margins gives 101. Word wrap alone would let QLabel suggest a narrower shape of
  // several lines.
  QSize sizeHint() const override {
    const QMargins m = contentsMargins();
    const int width =
        fontMetrics().horizontalAdvance(text()) + m.left() + m.right() + 2 * margin() + 1;
    return QSize(width, heightForWidth(width));
  }
};

}  // namespace

Client SelectClientFacture::clientDivers() {
  const Structure& structure = *SessionState::shared()->currentStructure;
  return Client{.apiObjetId = structure.apiObjetId,
                .structureId = structure.id,
                .nomComplet = "Client divers",
                .clientType = ClientType::PARTICULIER,
                .createAt = Clock::now()};
}

// With B selected (with an id) and clients A, B, C, the order is walk-in, B, A, C. With a walk-in
// W selected it is W, A, B, C. W itself is reused because a fresh clientDivers() has a new
// createAt and could compare as different.
std::vector<Client> SelectClientFacture::entries(const Client& selected,
                                                 const std::vector<Client>& clients) {
  // A selected client without an id is the walk-in client itself.
  std::vector<Client> list{selected.id ? clientDivers() : selected};
  const auto listed = [&list](const Client& c) {
    return std::find(list.begin(), list.end(), c) != list.end();
  };
  if (!listed(selected)) list.push_back(selected);
  for (const Client& c : clients) {
    if (!listed(c)) list.push_back(c);
  }
  return list;
}

SelectClientFacture::SelectClientFacture(const Client& selected, const std::vector<Client>& clients,
                                         Changed onChanged, QWidget* parent)
    : QWidget(parent), entries_(entries(selected, clients)) {
  std::string text;
  for (const Client& c : entries_) {
    text += ' ';
    text += consoleText(c);
  }
  logLine("clientList " + std::to_string(entries_.size()) + text);
  std::vector<DropDownItem<Client>> items;
  items.reserve(entries_.size());
  for (const Client& c : entries_) {
    const QString name = QString::fromStdString(c.nomComplet.value_or(""));
    // The name is captured by value because the function outlives this turn of the loop. A client
    // without a name gets an empty label.
    items.push_back(DropDownItem<Client>{c, [name] {
                                           auto* label = new ClientName(name);
                                           QFont f = label->font();
                                           f.setBold(true);
                                           label->setFont(f);
                                           return label;
                                         }});
  }
  auto* dropDown = new XDropDownSimple1<Client>(std::move(items), selected, std::move(onChanged));
  dropDown->setObjectName(QStringLiteral("selectClientFacture"));
  dropDown_ = dropDown;
  auto* h = new QHBoxLayout(this);
  h->setContentsMargins(0, 0, 0, 0);
  h->addWidget(dropDown);
}

}  // namespace zelvora
