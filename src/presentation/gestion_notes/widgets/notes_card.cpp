/*
 * Draws a note as a list row and tells where its buttons can be clicked. Measuring and painting
 * both go through one cached, laid-out document per note id, so a long text is parsed and wrapped
 * again only when its content or the width changes. The heights added up for the row must match
 * the steps the painting takes down the card, and the button rectangles serve both drawing and
 * clicks.
 */
#include "presentation/gestion_notes/widgets/notes_card.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/clock.h"
#include "core/json.h"
#include "core/platform.h"
#include "domain/providers/session_state.h"
#include "platform/rich_text/delta_document.h"
#include "presentation/core/color_for.h"
#include "presentation/core/date_format.h"
#include "presentation/core/palette.h"
#include "presentation/core/components/card_picture.h"

namespace zelvora {
namespace {

const QColor kAmber{0xFF, 0xC1, 0x07};

constexpr int kStrip = 4;
constexpr int kDateHeight = 18;
constexpr int kSpace = 8;
// The step between avatars is smaller than an avatar (30 or 40 wide), so neighbours overlap by 10
// or 20 pixels.
constexpr int kAvatarShift = 20;
// A card shows at most this many characters of its note, then "…": laying
// out a note of megabytes would take minutes and many times its size. The
// editor opens the whole note.
constexpr std::size_t kShownCharacters = 10000;

// Whether the operations from `next` on, after `rest` of the one cut, hold
// nothing but the note's closing line break.
bool onlyClosingBreak(const Json& operations, std::size_t next, std::string_view rest) {
  std::string text(rest);
  // Stops as soon as two bytes are gathered, since the text can then no longer equal one line
  // break; a long remainder is not walked through. An empty rest followed by "\n" gives true, a
  // rest "a" followed by "\n" gives false.
  for (std::size_t j = next; j < operations.size() && text.size() <= 1; ++j) {
    const auto insert = operations[j].find("insert");
    // An embedded item, such as a picture, is content, so the note does go on.
    if (insert == operations[j].end() || !insert->is_string()) return false;
    text += insert->get_ref<const std::string&>();
  }
  return text == "\n";
}

// The operations of the note's first kShownCharacters characters (an
// embedded item counts one), followed by "…" when the note goes on further
// than its closing line break.
Json shownOperations(Json operations) {
  // `shown` counts characters over the whole note, while `at` below is a byte offset within one
  // operation.
  std::size_t shown = 0;
  for (std::size_t i = 0; i < operations.size(); ++i) {
    Json& insert = operations[i]["insert"];
    std::size_t at = 0;
    bool cut = false;
    if (!insert.is_string()) {
      ++shown;
    } else {
      const std::string& text = insert.get_ref<const std::string&>();
      for (; at < text.size() && shown < kShownCharacters; ++at) {
        // In UTF-8 the bytes after a character's first have the form 10xxxxxx, so only first bytes
        // are counted: "é" is two bytes and one character.
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) ++shown;
      }
      // The rest of a character begun at the cut stays with it.
      while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
      cut = at < text.size();
    }
    // The limit falls either inside this operation or exactly at its end with more to follow. With
    // 9,999 characters and then an operation "abcde", the second is cut at byte 1 and the rest is
    // "bcde".
    if (cut || (shown >= kShownCharacters && i + 1 < operations.size())) {
      // A view into the operation's own string: it has to be used before that string is replaced
      // below.
      const std::string_view rest =
          cut ? std::string_view(insert.get_ref<const std::string&>()).substr(at) : std::string_view();
      if (onlyClosingBreak(operations, i + 1, rest)) break;
      if (cut) insert = insert.get_ref<const std::string&>().substr(0, at);
      // The cut operation stays with its attributes, and those after it go. The ellipsis brings a
      // line break because the note's closing one is dropped with them.
      operations.erase(operations.begin() + static_cast<std::ptrdiff_t>(i) + 1, operations.end());
      operations.push_back({{"insert", "…\n"}});
      break;
    }
  }
  return operations;
}

// A missing account and an account without a first name both give an empty name.
std::string nameOf(const UserAccountEmbedded* user) {
  return user ? user->firstName.value_or("") : std::string{};
}

void paintAvatar(QPainter& p, const QRect& box, const UserAccountEmbedded* user,
                 const QColor& border, const QStyleOptionViewItem& option,
                 const QModelIndex& index) {
  const std::string name = nameOf(user);
  card_paint::picture(p, box,
                      {.address = QString::fromStdString(
                           user ? user->profileImage.value_or("") : std::string{}),
                       .ground = colorFor(name).toQColor(),
                       .initialOf = QString::fromStdString(name),
                       .border = border},
                      option, index);
}

void paintButton(QPainter& p, const QRect& box, const QString& label, bool filled,
                 const QColor& color) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  // Moved in by half a pixel so that the one-pixel outline falls on whole pixels and is not
  // smeared over two by antialiasing.
  path.addRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  if (filled) {
    p.fillPath(path, color);
    p.setPen(Qt::white);
  } else {
    p.setPen(QPen(color, 1));
    p.drawPath(path);
    p.setPen(kDark);
  }
  p.setFont(card_paint::font(12, QFont::DemiBold));
  p.drawText(box, Qt::AlignCenter, label.toUpper());
  p.restore();
}

}  // namespace

NotesCard::NotesCard(Callback onDelete, Callback onEdit, QObject* parent)
    : EditRemoveCard(std::move(onDelete), std::move(onEdit), parent) {}

void NotesCard::installOn(QListView* view) {
  ActionCardDelegate::installOn(view);
  QAbstractItemModel* model = view->model();
  // The view must have its model by now: without one nothing is connected, and a model set later
  // would not trigger the recheck.
  if (model == nullptr) return;
  // A record of the model may be freed and another built at its address.
  const auto recheck = [this] {
    // Only the record's address is forgotten. The document stays, and the next use compares size
    // and hash to see whether it still fits.
    for (auto& [id, shown] : shown_) shown.checked = nullptr;
  };
  connect(model, &QAbstractItemModel::modelReset, this, recheck);
  connect(model, &QAbstractItemModel::dataChanged, this, recheck);
  connect(model, &QAbstractItemModel::rowsInserted, this, recheck);
  connect(model, &QAbstractItemModel::rowsRemoved, this, recheck);
  connect(model, &QAbstractItemModel::rowsMoved, this, recheck);
  connect(model, &QAbstractItemModel::layoutChanged, this, recheck);
}

// Without a signed-in id no note counts as one's own, not even a note whose author id is missing
// as well.
bool NotesCard::isMine(const Notes& note) {
  const auto& me = SessionState::shared()->currentUser->id;
  return me.has_value() && note.userAccountId == me;
}

// Built for display only: no undo history is kept, and the zero margin makes the document's height
// that of its text alone. Stored text that cannot be read, or not be turned into a document, ends
// in the same placeholder.
std::unique_ptr<QTextDocument> NotesCard::documentOf(std::string_view stored) {
  auto doc = std::make_unique<QTextDocument>();
  doc->setDefaultFont(card_paint::font(14));
  doc->setDocumentMargin(0);
  doc->setUndoRedoEnabled(false);
  std::optional<Json> operations = delta::readOperations(stored);
  if (!operations || !delta::toDocument(shownOperations(std::move(*operations)), *doc)) {
    doc->setPlainText(QStringLiteral("Note vide"));
  }
  return doc;
}

int NotesCard::avatarSize() const { return Platform::isPhone() ? 30 : 40; }

// Assumes a 400-pixel row until there is a view, and never goes below 40, so a very narrow view
// still gives a usable wrapping width.
int NotesCard::textWidth() const {
  const int row = listView() ? listView()->viewport()->width() : 400;
  return std::max(40, row - 2 * kGap - 2 * kPadding);
}

// Returns the cached document, which `shown_` owns. The pointer is good until the entry for that
// id is replaced, so callers use it at once and do not keep it.
QTextDocument* NotesCard::shownDocument(const Notes& note, int width) const {
  const std::int64_t id = note.id.value_or(0);
  const std::string_view stored = note.note ? std::string_view(*note.note) : std::string_view{};
  auto it = shown_.find(id);
  // The quick path: a record already checked at this address needs no hashing, which would
  // otherwise read the whole text on each paint.
  if (it == shown_.end() || it->second.checked != &note) {
    const std::size_t hash = std::hash<std::string_view>{}(stored);
    // An equal size and hash at a new address mean the same text, so a reloaded list keeps its
    // documents.
    if (it == shown_.end() || it->second.size != stored.size() || it->second.hash != hash) {
      it = shown_.insert_or_assign(id, Shown{stored.size(), hash, nullptr, documentOf(stored)}).first;
    }
    it->second.checked = &note;
  }
  QTextDocument* doc = it->second.document.get();
  // Setting a width lays the text out again, so it is done only on a change. Were the measured and
  // the painted width to differ, each would undo the other's layout.
  if (doc->textWidth() != width) doc->setTextWidth(width);
  return doc;
}

QSize NotesCard::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
  const Notes* note = recordOf<Notes>(index);
  // A deleted note keeps its row in the model but takes no height, and `paintCard` draws nothing
  // for it.
  if (note == nullptr || note->deleteAt) return {1, 0};
  // The row takes the view's width, its text wrapped to it.
  const int text = static_cast<int>(std::ceil(shownDocument(*note, textWidth())->size().height()));
  // Follows `paintCard` from top to bottom: 4 + 8 + 18 + 8 = 38 pixels above the text, then the
  // text, 8 more, and the row of avatars and buttons. A text 50 high thus gives 96 plus that row.
  // A change to one method needs the same change in the other.
  const int content = kStrip + kSpace + kDateHeight + kSpace + text + kSpace +
                      std::max(avatarSize(), kButtonHeight);
  return {textWidth() + 2 * (kGap + kPadding), content + 2 * kPadding + kGap};
}

QRect NotesCard::deleteButtonRect(const QRect& rect) const {
  const QRect card = contentRect(rect);
  const int rowHeight = std::max(avatarSize(), kButtonHeight);
  // `QRect::bottom()` is the last pixel inside, hence the + 1. The button is centred in the bottom
  // row, which is as high as the taller of avatar and button.
  const int top = card.bottom() + 1 - rowHeight + (rowHeight - kButtonHeight) / 2;
  return {card.right() + 1 - kEditWidth - kSpace - kDeleteWidth, top, kDeleteWidth, kButtonHeight};
}

QRect NotesCard::editButtonRect(const QRect& rect) const {
  const QRect del = deleteButtonRect(rect);
  // Placed from the other button, so the two move together; its right edge falls exactly on the
  // card's.
  return {del.right() + 1 + kSpace, del.top(), kEditWidth, kButtonHeight};
}

void NotesCard::paintCard(QPainter& p, const QRect& card, const QModelIndex& index,
                          const QStyleOptionViewItem& option) const {
  const Notes* note = recordOf<Notes>(index);
  if (note == nullptr || note->deleteAt) return;
  p.fillRect(QRect(card.left(), card.top(), card.width(), kStrip), kAmber);
  int y = card.top() + kStrip + kSpace;

  p.setPen(kGrey);
  p.setFont(card_paint::font(12));
  const DateTime when = note->updateAt.value_or(Clock::now());
  p.drawText(QRect(card.left(), y, card.width(), kDateHeight), Qt::AlignLeft | Qt::AlignVCenter,
             QString::fromStdString(getLocalFormatDateTime1().format(when)));
  y += kDateHeight + kSpace;

  QTextDocument* doc = shownDocument(*note, card.width());
  p.save();
  // The document draws from its own origin, so the painter is moved to the text's place; the clip
  // below is in the document's coordinates too.
  p.translate(card.left(), y);
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette = option.palette;
  context.palette.setColor(QPalette::Text, kDark);
  context.clip = QRectF(0, 0, card.width(), doc->size().height());
  doc->documentLayout()->draw(&p, context);
  p.restore();

  const int size = avatarSize();
  const int rowHeight = std::max(size, kButtonHeight);
  const int rowTop = card.bottom() + 1 - rowHeight;
  const QRect author(card.left(), rowTop + (rowHeight - size) / 2, size, size);
  if (note->userAccountList) {
    const auto& shared = *note->userAccountList;
    // The last one first, so that each avatar lies over the one after it.
    for (std::size_t i = shared.size(); i-- > 0;) {
      // The first shared user stands 20 pixels right of the author, the second 40. The author is
      // painted after them and lies on top.
      const int shift = kAvatarShift * static_cast<int>(i + 1);
      paintAvatar(p, author.translated(shift, 0), shared[i].get(), kAmber, option, index);
    }
  }
  paintAvatar(p, author, note->userAccount.get(), kGreen, option, index);

  if (isMine(*note)) {
    // The button methods work out the card from the row themselves, so they get the row's
    // rectangle and not `card`.
    const QRect row = option.rect;
    paintButton(p, deleteButtonRect(row), QStringLiteral("Supprimer"), true, kDeleteRed);
    paintButton(p, editButtonRect(row), QStringLiteral("Modifier"), false, kDark);
  }
}

// Uses the rectangles and the ownership test of the painting, so a click counts only where a
// button is drawn.
std::vector<ActionCardDelegate::Area> NotesCard::actionAreas(const QRect& row,
                                                           const QModelIndex& index) const {
  const Notes* note = recordOf<Notes>(index);
  if (note == nullptr || !isMine(*note)) return {};
  return {{QStringLiteral("remove"), deleteButtonRect(row)},
          {QStringLiteral("edit"), editButtonRect(row)}};
}

}  // namespace zelvora
