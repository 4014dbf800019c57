#pragma once

#include <QPointer>
#include <QTextDocument>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "domain/models/notes.h"
#include "presentation/core/components/edit_remove_card.h"

class QListView;

namespace zelvora {

// The card of a note in the notes list: an amber strip, the date of its last
// change, its rich text read-only (at most its first 10,000 characters, then
// "…"; "Note vide" when the stored text cannot be read), the author's and the shared users' avatars, and for the author
// only "Supprimer" and "Modifier". Cards are as high as their text.
class NotesCard final : public EditRemoveCard<Notes> {
  Q_OBJECT

 public:
  NotesCard(Callback onDelete, Callback onEdit, QObject* parent = nullptr);

  // Installs the card on `view` (see ActionCardDelegate); the texts it laid
  // out are checked again after each change of the view's model.
  void installOn(QListView* view);

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // The buttons of a card drawn in `rect` (the row's rectangle).
  QRect deleteButtonRect(const QRect& rect) const;
  QRect editButtonRect(const QRect& rect) const;
  // "remove" and "edit", on the author's notes only; `row` is the row's rectangle.
  std::vector<Area> actionAreas(const QRect& row, const QModelIndex& index) const override;
  // The signed-in user wrote the note.
  static bool isMine(const Notes& note);
  // The text the card shows of a stored text.
  static std::unique_ptr<QTextDocument> documentOf(std::string_view stored);

 protected:
  void paintCard(QPainter& painter, const QRect& card, const QModelIndex& index,
                 const QStyleOptionViewItem& option) const override;

 private:
  // A note's document, with what it was built from: the text's size and
  // hash (the card keeps no copy of the text) and the record last found to
  // hold that text (checked again once the model changes).
  struct Shown {
    std::size_t size = 0;
    std::size_t hash = 0;
    const Notes* checked = nullptr;
    std::unique_ptr<QTextDocument> document;
  };

  QTextDocument* shownDocument(const Notes& note, int width) const;
  int avatarSize() const;
  int textWidth() const;

  mutable std::unordered_map<std::int64_t, Shown> shown_;
};

}  // namespace zelvora
