#pragma once

#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <utility>

#include "domain/models/catalogue.h"
#include "presentation/core/components/card_actions.h"

class QListView;

namespace zelvora {

class PictureCache;

// The card of a catalogue entry: its owner's logo, name, e-mail and address,
// the description, a strip of the creation's pictures and one of its
// pattern's ("Patron de la creation") when it has them, and "Modifer" and
// "Supprimer" where the page offers them (actions "edit" and "delete"). A
// strip scrolls sideways by dragging it or by a sideways wheel over it.
class CatalogueCard final : public ActionCardDelegate {
  Q_OBJECT

 public:
  // Whether an entry's card offers "Modifer" and "Supprimer".
  using Offers = std::function<bool(const Catalogue&)>;

  // Who a card names as the entry's owner.
  struct Owner {
    QString name;
    QString email;
    QString adresse;
    QString logo;
  };

  // Where each part of a card lies; an empty rectangle for a part not shown.
  struct Geometry {
    QRect logo, name, email, adresse, label;
    QRect images, patronTitle, patrons;
    QRect edit, remove;
    int height = 0;  // of the content
  };

  explicit CatalogueCard(Offers offers, QObject* parent = nullptr);

  // Installs the card on `view`, rows of their own heights.
  void installOn(QListView* view);

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  std::vector<Area> actionAreas(const QRect& card, const QModelIndex& index) const override;

  // The entry's own owner: its structure's copy, or the structure in use for
  // one of its own entries stored without that copy.
  static Owner ownerOf(const Catalogue& entry);
  Geometry geometryOf(const QRect& card, const Catalogue& entry) const;
  // How far the strip of `urlsImages` (patterns: false) of `id` is scrolled.
  int stripOffset(std::int64_t id, bool images) const;

 protected:
  void paintCard(QPainter& painter, const QRect& card, const QModelIndex& index,
                 const QStyleOptionViewItem& option) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Drag {
    std::int64_t id = 0;
    bool images = true;
    int lastX = 0;
    int moved = 0;
  };

  void paintStrip(QPainter& p, const QRect& strip, const record::TextList& urls,
                  int offset) const;
  // Scrolls a strip by `dx`, within its pictures.
  void scrollStrip(const Catalogue& entry, bool images, const QRect& strip, int dx);

  Offers offers_;
  QPointer<QListView> view_;
  PictureCache* pictures_ = nullptr;
  std::map<std::pair<std::int64_t, bool>, int> offsets_;
  std::optional<Drag> drag_;
};

}  // namespace zelvora
