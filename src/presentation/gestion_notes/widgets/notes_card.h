#pragma once

#include <QPointer>
#include <QTextDocument>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "domain/models/notes.h"
#include "presentation/core/components/edit_remove_card.h"

class QListView;

namespace zelvora {

// The card of a note in the notes list: an amber strip, the date of its last
// change, its rich text read-only ("Note vide" when the stored text cannot be
// read), the author's and the shared users' avatars, and for the author
// only "Supprimer" and "Modifier". Cards are as high as their text.
class NotesCard final : public EditRemoveCard<Notes> {
  Q_OBJECT

 public:
  NotesCard(Callback onDelete, Callback onEdit, QObject* parent = nullptr);

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // The buttons of a card drawn in `rect` (the row's rectangle).
  QRect deleteButtonRect(const QRect& rect) const;
  QRect editButtonRect(const QRect& rect) const;
  // "remove" and "edit", on the author's notes only; `row` is the row's rectangle.
  std::vector<Area> actionAreas(const QRect& row, const QModelIndex& index) const override;
  // The signed-in user wrote the note.
  static bool isMine(const Notes& note);
  // The text the card shows of a stored text.
  static std::unique_ptr<QTextDocument> documentOf(const std::string& stored);

 protected:
  void paintCard(QPainter& painter, const QRect& card, const QModelIndex& index,
                 const QStyleOptionViewItem& option) const override;

 private:
  struct Shown {
    std::string stored;
    std::unique_ptr<QTextDocument> document;
  };

  QTextDocument* shownDocument(const Notes& note, int width) const;
  int avatarSize() const;
  int textWidth() const;

  mutable std::unordered_map<std::int64_t, Shown> shown_;
};

}  // namespace zelvora
