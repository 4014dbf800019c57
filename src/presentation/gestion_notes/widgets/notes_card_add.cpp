/*
 * Builds the note editor: a formatting toolbar, the rich text, the choice of people to share with
 * and the save button. A note comes in through the bound observable and is loaded into the
 * document and a private record; saving turns the document back into stored operations and hands
 * the record to the callback. Sharing choices change the record at once, while the text is read
 * from the document only on saving. The toolbar follows the cursor, and its buttons are found by
 * object name.
 */
#include "presentation/gestion_notes/widgets/notes_card_add.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/detached_task.h"
#include "core/platform.h"
#include "infrastructure/navigation/routes.h"
#include "platform/rich_text/delta_document.h"
#include "presentation/core/app_icons.h"
#include "presentation/core/broken_link.h"
#include "presentation/core/color_for.h"
#include "presentation/core/line_input.h"
#include "presentation/core/navigator.h"
#include "presentation/core/popover.h"
#include "presentation/core/router.h"
#include "presentation/core/unsaved_input.h"
#include "presentation/core/x_button.h"
#include "presentation/gestion_notes/controllers/notes_controller.h"

namespace zelvora {
namespace {

const QColor kPinAmber{0xFF, 0xC1, 0x07};
constexpr int kPickerHeight = 47;

// Shift+Enter starts a new line as Enter does: a line of the note is a paragraph.
class EnterAsNewLine : public QObject {
 public:
  using QObject::QObject;

 protected:
  // QTextEdit answers Shift+Enter with a line separator inside the same paragraph, so the key is
  // replaced by one without Shift. Other keys return false and go on to the editor as they are.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        !(key->modifiers() & Qt::ShiftModifier)) {
      return false;
    }
    QKeyEvent plain(QEvent::KeyPress, key->key(), key->modifiers() & ~Qt::KeyboardModifiers(Qt::ShiftModifier),
                    key->text());
    // The new event passes through this filter again, but without Shift it is let through. It is
    // delivered before the call returns, so it may live on the stack.
    QCoreApplication::sendEvent(watched, &plain);
    return true;
  }
};

// Lays its buttons out in rows, as many to a row as the width takes.
class FlowLayout : public QLayout {
 public:
  explicit FlowLayout(QWidget* parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(2);
  }
  // A QLayout does not delete the items of its subclass, so those still held are deleted here.
  ~FlowLayout() override {
    while (QLayoutItem* item = takeAt(0)) delete item;
  }

  void addItem(QLayoutItem* item) override { items_.push_back(item); }
  int count() const override { return static_cast<int>(items_.size()); }
  // Qt walks a layout by index until it gets null, so an index out of range has to give null and
  // not fail.
  QLayoutItem* itemAt(int index) const override {
    return index >= 0 && index < count() ? items_[static_cast<std::size_t>(index)] : nullptr;
  }
  QLayoutItem* takeAt(int index) override {
    if (index < 0 || index >= count()) return nullptr;
    QLayoutItem* item = items_[static_cast<std::size_t>(index)];
    items_.erase(items_.begin() + index);
    return item;
  }
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  // A trial run of the placing with no widget moved, so the height promised to the parent is the
  // height the rows will take.
  int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
  void setGeometry(const QRect& rect) override {
    QLayout::setGeometry(rect);
    arrange(rect, true);
  }
  QSize sizeHint() const override { return minimumSize(); }
  // As narrow as the widest single button, so the bar can shrink and wrap instead of forcing the
  // editor wide.
  QSize minimumSize() const override {
    QSize size;
    for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
    return size;
  }

 private:
  // Places the items, or only measures them when `place` is false, and returns the height used.
  // Four buttons of 30 by 30 in a width of 100 start at x = 0, 32 and 64; the fourth would end at
  // 126, so it goes to y = 32 and the height is 62.
  int arrange(const QRect& rect, bool place) const {
    int x = rect.x();
    int y = rect.y();
    int rowHeight = 0;
    for (QLayoutItem* item : items_) {
      const QSize size = item->sizeHint();
      // The first item of a row is not wrapped however wide it is, since a new row would give it
      // no more room.
      if (x > rect.x() && x + size.width() > rect.right() + 1) {
        x = rect.x();
        y += rowHeight + spacing();
        rowHeight = 0;
      }
      if (place) item->setGeometry(QRect(QPoint(x, y), size));
      x += size.width() + spacing();
      rowHeight = std::max(rowHeight, size.height());
    }
    return y + rowHeight - rect.y();
  }

  std::vector<QLayoutItem*> items_;
};

// The space is kept when a part is missing; with neither name the result is a single space.
QString fullName(const std::optional<std::string>& first, const std::optional<std::string>& last) {
  return QString::fromStdString(first.value_or("") + " " + last.value_or(""));
}

// An avatar square, 30 across with round corners, in the name's colour.
QLabel* avatar(const std::optional<std::string>& firstName) {
  auto* box = new QLabel;
  box->setFixedSize(30, 30);
  box->setAlignment(Qt::AlignCenter);
  const QColor fill = colorFor(firstName.value_or("")).toQColor();
  box->setStyleSheet(QStringLiteral("background:%1;border-radius:10px;color:white;font-weight:600;")
                         .arg(fill.name()));
  box->setText(QString::fromStdString(firstName.value_or("")).left(1).toUpper());
  return box;
}

QWidget* personRow(const std::optional<std::string>& first, const std::optional<std::string>& last,
                   const std::optional<std::string>& phone, QWidget* trailing) {
  auto* row = new QWidget;
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(4, 4, 4, 4);
  h->addWidget(avatar(first));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  auto* name = new QLabel(fullName(first, last));
  name->setStyleSheet(QStringLiteral("font-weight:700;"));
  texts->addWidget(name);
  // The test for an empty text also covers a missing phone, which makes the dereference after it
  // valid.
  if (!phone.value_or("").empty()) texts->addWidget(new QLabel(QString::fromStdString(*phone)));
  h->addLayout(texts, 1);
  if (trailing) h->addWidget(trailing);
  return row;
}

// Lists of its own, so that changing them changes no other copy of the note.
Notes ownLists(Notes note) {
  // Copying a note copies only the pointers to its lists. The fresh lists are also never null,
  // which the methods that add, remove and show people rely on when they dereference them
  // unchecked.
  note.userAccountIdsList = std::make_shared<std::vector<std::int64_t>>(
      note.userAccountIdsList ? *note.userAccountIdsList : std::vector<std::int64_t>{});
  // Only the list is new: the accounts in it are still shared with the other copies and must not
  // be changed in place.
  note.userAccountList = std::make_shared<std::vector<std::shared_ptr<UserAccountEmbedded>>>(
      note.userAccountList ? *note.userAccountList
                           : std::vector<std::shared_ptr<UserAccountEmbedded>>{});
  return note;
}

}  // namespace

// Builds the whole editor before binding to `source`, because loading a note touches the document,
// the chosen people, the toolbar and the gate.
NotesCardAdd::NotesCardAdd(NotesController* controller, Observable<Notes>& source, OnSave onSave,
                           QWidget* parent)
    : QWidget(parent), controller_(controller), onSave_(std::move(onSave)) {
  gate_ = new QStackedLayout(this);
  auto* content = new QWidget;
  auto* v = new QVBoxLayout(content);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(8);

  auto* strip = new QWidget;
  strip->setFixedHeight(4);
  strip->setAutoFillBackground(true);
  QPalette stripPalette = strip->palette();
  stripPalette.setColor(QPalette::Window, kPinAmber);
  strip->setPalette(stripPalette);
  v->addWidget(strip);

  editor_ = new QTextEdit;
  editor_->setObjectName(QStringLiteral("noteEditor"));
  // Pasted text arrives without its formatting; formats come from the toolbar and the loaded note.
  editor_->setAcceptRichText(false);
  editor_->installEventFilter(new EnterAsNewLine(editor_));
  const int screenHeight =
      QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size().height() : 900;
  // A third of the screen on phones: a screen 900 high, also the value assumed when there is none,
  // gives 300.
  editor_->setFixedHeight(Platform::isPhone() ? screenHeight / 3 : 300);
  QWidget* toolbar = buildToolbar();
  toolbar->setObjectName(QStringLiteral("toolbar"));
  v->addWidget(toolbar);
  v->addWidget(editor_);

  auto* pickerButton = new QPushButton;
  pickerButton->setObjectName(QStringLiteral("sharePicker"));
  pickerButton->setFixedHeight(kPickerHeight);
  pickerButton->setMinimumWidth(0);
  // Ignores the label's wish for width, so the long text wraps in a narrow pane instead of
  // widening it.
  pickerButton->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  pickerButton->setStyleSheet(QStringLiteral(
      "#sharePicker{border:1px solid #d0d3da;border-radius:8px;background:white;}"));
  auto* pickerText = new QLabel(QStringLiteral("Partagez aux collaborateurs"));
  pickerText->setWordWrap(true);
  // The label lies over the button, so mouse events have to pass through it for the click to
  // register.
  pickerText->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* pickerRow = new QHBoxLayout(pickerButton);
  pickerRow->setContentsMargins(12, 0, 12, 0);
  pickerRow->addWidget(pickerText, 1);
  connect(pickerButton, &QPushButton::clicked, this, &NotesCardAdd::openPicker);
  picker_ = pickerButton;
  v->addWidget(picker_);

  chosen_ = new QWidget;
  auto* chosenRows = new QVBoxLayout(chosen_);
  chosenRows->setContentsMargins(0, 0, 0, 0);
  chosenRows->setSpacing(2);
  v->addWidget(chosen_);

  XButton* button =
      XButton::secondary([this] { save(); }, QStringLiteral("Enregistre"), {.width = 120});
  button->setObjectName(QStringLiteral("save"));
  button->runsSaves();
  auto* saveRow = new QHBoxLayout;
  saveRow->addStretch(1);
  saveRow->addWidget(button);
  v->addLayout(saveRow);
  v->addStretch(1);

  // The order matters: the gate is addressed by number, 0 for the editor, 1 for the broken link
  // and 2 for the empty page.
  gate_->addWidget(content);
  gate_->addWidget(new BrokenLink);
  gate_->addWidget(new QWidget);  // a deleted note: nothing

  connect(editor_, &QTextEdit::cursorPositionChanged, this, &NotesCardAdd::updateToolbar);
  connect(editor_, &QTextEdit::currentCharFormatChanged, this, &NotesCardAdd::updateToolbar);
  source.bind(this, [this](const Notes& note) { load(note); });
  // The accounts arrive later and the editor is usable meanwhile; until then the picker offers
  // only the entry that adds someone.
  startDetached(loadUsers(), "NotesCardAdd.loadUsers");
}

bool NotesCardAdd::showsBrokenLink() const { return gate_->currentIndex() == 1; }

// Only the page shown takes room: the broken-link view is wider than a narrow editor.
void NotesCardAdd::updateGate() {
  // The role is tested before the note, so a user without access sees the broken link even for a
  // deleted note.
  if (!Routes::roleController("/notes/create")) {
    gate_->setCurrentIndex(1);
  } else {
    gate_->setCurrentIndex(record_.deleteAt ? 2 : 0);
  }
  for (int i = 0; i < gate_->count(); ++i) {
    const auto policy = i == gate_->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored;
    gate_->widget(i)->setSizePolicy(policy, policy);
  }
}

// Names are those given in `buildToolbar`; an unknown one gives null.
QToolButton* NotesCardAdd::toolButton(const QString& name) const {
  return toolbar()->findChild<QToolButton*>(name);
}

// Replaces whatever the editor held, typed text included. The record is set first, since the list
// of people and the gate are both worked out from it.
void NotesCardAdd::load(const Notes& note) {
  record_ = ownLists(note);
  // The code's note: the accounts it is shared with are not the user's input.
  unsaved_input::setHeld(this, false);
  QTextDocument* doc = editor_->document();
  const std::string stored = note.note.value_or("");
  if (delta::loadDocument(stored, *doc)) {
    // The exact stored text is kept only if it could be read. Otherwise `original_` is empty and a
    // save writes what the document holds.
    original_ = stored;
  } else {
    doc->clear();
    original_.reset();
  }
  // Undo then starts from the loaded note and cannot bring back what stood there before.
  doc->clearUndoRedoStacks();
  // Taken from the document and not from the stored text, because the same content can be written
  // in more than one way; `noteToSave` compares it with a second reading of the document.
  loaded_ = delta::toOperations(*doc);
  editor_->moveCursor(QTextCursor::End);
  rebuildChosen();
  updateToolbar();
  updateGate();
}

// Leaves the editor unchanged and returns the record with the current text. The operations are
// written on one line, and bytes that are not valid UTF-8 are replaced, where the default handling
// would throw.
Notes NotesCardAdd::noteToSave() const {
  Notes note = record_;
  const Json now = delta::toOperations(*editor_->document());
  // Opened and saved unchanged: the stored text stays as it was written.
  note.note = original_ && now == loaded_ ? *original_ : now.dump(-1, ' ', false,
                                                                  Json::error_handler_t::replace);
  return note;
}

void NotesCardAdd::save() {
  // Behind the broken link or the empty page there is nothing to save, so a call has no effect.
  if (gate_->currentIndex() != 0) return;
  record_ = noteToSave();
  // The document stays until the note is stored: the controller then hands
  // this editor a fresh note.
  if (onSave_) onSave_(record_);
}

QCoro::Task<> NotesCardAdd::loadUsers() {
  // The editor may be destroyed while the accounts are fetched, so after the wait no member is
  // touched before this pointer is checked.
  QPointer<NotesCardAdd> self(this);
  if (!controller_) co_return;
  std::vector<UserAccount> users = co_await controller_->getAllUser();
  if (!self) co_return;
  users_ = std::move(users);
}

// Opens a menu with the entry that adds someone, then one entry per account loaded so far. The
// list is built anew on each opening, so a later `loadUsers` shows up the next time.
void NotesCardAdd::openPicker() {
  auto* content = new QWidget;
  auto* v = new QVBoxLayout(content);
  v->setContentsMargins(4, 4, 4, 4);
  v->setSpacing(0);
  const auto entry = [&](QWidget* shown, UserAccount account) {
    auto* button = new QPushButton;
    button->setFlat(true);
    button->setMinimumHeight(44);
    auto* inner = new QHBoxLayout(button);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(shown);
    // The account is captured by value, because `loadUsers` may replace `users_` while the menu is
    // open.
    connect(button, &QPushButton::clicked, this, [this, account] {
      // The menu closes first: the add entry opens a page over it.
      Navigator::instance().backPage();
      choose(account);
    });
    v->addWidget(button);
  };
  auto* add = new QWidget;
  auto* addRow = new QHBoxLayout(add);
  addRow->setContentsMargins(4, 4, 4, 4);
  auto* plus = new QLabel(QStringLiteral("+"));
  plus->setFixedSize(30, 30);
  plus->setAlignment(Qt::AlignCenter);
  plus->setStyleSheet(QStringLiteral("font-size:20px;font-weight:700;"));
  addRow->addWidget(plus);
  addRow->addWidget(new QLabel(QStringLiteral("Ajouter un collaborateur")), 1);
  // An account without an id is the sign by which `choose` knows this entry.
  entry(add, UserAccount{});
  for (const UserAccount& user : users_) {
    entry(personRow(user.firstName, user.lastName, user.phone, nullptr), user);
  }
  v->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(content);
  // Allows 52 pixels per entry, the add entry included, plus 12: two accounts give 3 * 52 + 12 =
  // 168. From six accounts on (376) the cap of 360 holds and the list scrolls.
  const int height = std::min(360, 52 * static_cast<int>(users_.size() + 1) + 12);
  Popover::open(picker_, scroll, {.size = QSize(std::max(picker_->width(), 280), height)});
}

// Shares the note with an account, or opens the form for a new one when the account has no id. A
// person just created there is not chosen automatically, only offered in the next menu.
void NotesCardAdd::choose(const UserAccount& account) {
  if (!account.id) {
    QPointer<NotesCardAdd> self(this);
    // The pointer is a parameter and not a capture: a coroutine keeps its parameters, whereas
    // captures would die with the lambda when this method returns, long before the form closes.
    const auto openForm = [](QPointer<NotesCardAdd> self) -> QCoro::Task<> {
      Router* router = Navigator::instance().router();
      if (router != nullptr) co_await router->pushAndWait("/employers/create");
      // Only the accounts are read again: what was typed stays.
      if (self) co_await self->loadUsers();
    };
    startDetached(openForm(self), "NotesCardAdd.addCollaborator");
    return;
  }
  auto& ids = *record_.userAccountIdsList;
  auto& copies = *record_.userAccountList;
  // Shared once, by id: both lists stay side by side whatever copy was
  // stored for that account before.
  if (std::find(ids.begin(), ids.end(), *account.id) != ids.end()) return;
  ids.push_back(*account.id);
  // The full account becomes the smaller embedded kind by way of a map of its fields.
  copies.push_back(std::make_shared<UserAccountEmbedded>(
      record::fromMap<UserAccountEmbedded>(record::toMap(account))));
  // Marks the choice as unsaved input; loading a note clears the mark.
  unsaved_input::setHeld(this, true);
  rebuildChosen();
}

// Takes out a person by their row in the list shown. The two lists may be in different orders:
// with ids 7, 9 and copies 9, 7, removing row 0 drops the copy of 9 and the id at position 1.
void NotesCardAdd::removeChosen(std::size_t row) {
  auto& ids = *record_.userAccountIdsList;
  auto& copies = *record_.userAccountList;
  if (row >= copies.size()) return;
  const std::optional<std::int64_t> id = copies[row] ? copies[row]->id : std::nullopt;
  copies.erase(copies.begin() + static_cast<std::ptrdiff_t>(row));
  // The id of that very account, wherever it stands; by position when the
  // copy has none.
  auto it = id ? std::find(ids.begin(), ids.end(), *id) : ids.end();
  // Position decides only for a copy without an id. If the copy has one that is not in the list,
  // no id is removed, as the one at that position belongs to someone else.
  if (it == ids.end() && !id && row < ids.size()) it = ids.begin() + static_cast<std::ptrdiff_t>(row);
  if (it != ids.end()) ids.erase(it);
  unsaved_input::setHeld(this, true);
  rebuildChosen();
}

// Builds the rows anew after each change, because every close button remembers its row number and
// those after a removed row would be off by one.
void NotesCardAdd::rebuildChosen() {
  while (QLayoutItem* item = chosen_->layout()->takeAt(0)) {
    // Deleted later, since this may run inside the click of a close button in that very row. The
    // layout item does not own its widget, so it is deleted separately.
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  const auto& copies = *record_.userAccountList;
  for (std::size_t i = 0; i < copies.size(); ++i) {
    // A null copy still gets a row, with no name, so that row numbers and positions in the list
    // stay equal.
    const UserAccountEmbedded empty;
    const UserAccountEmbedded& user = copies[i] ? *copies[i] : empty;
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("removeChosen"));
    close->setIcon(AppIcons::glyphIcon(Glyph::close, QColor(0x13, 0x13, 0x13), 16));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, [this, i] { removeChosen(i); });
    chosen_->layout()->addWidget(personRow(user.firstName, user.lastName, user.phone, close));
  }
  chosen_->setVisible(!copies.empty());
}

// Makes the buttons through one helper, so they share the same look and the same steps after a
// click.
QWidget* NotesCardAdd::buildToolbar() {
  auto* bar = new QWidget;
  auto* flow = new FlowLayout(bar);
  const auto button = [&](FlowLayout* h, const char* name, const QString& text,
                          const QString& tip, std::function<void()> action, bool checkable) {
    auto* b = new QToolButton;
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(tip);
    b->setCheckable(checkable);
    b->setAutoRaise(true);
    b->setMinimumSize(30, 30);
    // A click leaves the keyboard focus in the text; the buttons can still be reached with Tab.
    b->setFocusPolicy(Qt::TabFocus);
    // A checkable button flips itself when clicked, whatever the action did. The toolbar update
    // comes last and sets it to the format really in force.
    connect(b, &QToolButton::clicked, this, [this, action = std::move(action)] {
      action();
      editor_->setFocus();
      updateToolbar();
    });
    h->addWidget(b);
    return b;
  };
  // `textCursor()` returns a copy, so the cursor the function worked on has to be set back on the
  // editor.
  const auto lineAction = [this](auto fn) {
    return [this, fn] {
      QTextCursor c = editor_->textCursor();
      fn(c);
      editor_->setTextCursor(c);
    };
  };

  // This name and `lineRow` below stand for the same layout, so both groups of buttons wrap as one
  // run.
  FlowLayout* inlineRow = flow;
  QFont f;
  f.setBold(true);
  button(inlineRow, "bold", QStringLiteral("B"), QStringLiteral("Gras"),
         [this] { toggleInline(QStringLiteral("bold")); }, true)
      ->setFont(f);
  f = QFont();
  f.setItalic(true);
  button(inlineRow, "italic", QStringLiteral("I"), QStringLiteral("Italique"),
         [this] { toggleInline(QStringLiteral("italic")); }, true)
      ->setFont(f);
  f = QFont();
  f.setUnderline(true);
  button(inlineRow, "underline", QStringLiteral("U"), QStringLiteral("Souligne"),
         [this] { toggleInline(QStringLiteral("underline")); }, true)
      ->setFont(f);
  f = QFont();
  f.setStrikeOut(true);
  button(inlineRow, "strike", QStringLiteral("S"), QStringLiteral("Barre"),
         [this] { toggleInline(QStringLiteral("strike")); }, true)
      ->setFont(f);
  button(inlineRow, "code", QStringLiteral("</>"), QStringLiteral("Code"),
         [this] { toggleInline(QStringLiteral("code")); }, true);
  button(inlineRow, "link", QStringLiteral("Lien"), QStringLiteral("Lien"), [this] { askLink(); },
         true);
  button(inlineRow, "undo", QStringLiteral("\u21B6"), QStringLiteral("Annuler"),
         [this] { editor_->undo(); }, false);
  button(inlineRow, "redo", QStringLiteral("\u21B7"), QStringLiteral("Retablir"),
         [this] { editor_->redo(); }, false);
  FlowLayout* lineRow = flow;
  for (int level = 1; level <= 3; ++level) {
    const QByteArray name = "h" + QByteArray::number(level);
    button(lineRow, name.constData(), QStringLiteral("H%1").arg(level),
           QStringLiteral("Titre %1").arg(level), lineAction([level](QTextCursor& c) {
             delta::setHeading(c, delta::headingOf(c) == level ? 0 : level);
           }),
           true);
  }
  const auto listButton = [&](const char* name, const QString& text, const QString& tip,
                              delta::ListKind kind) {
    button(lineRow, name, text, tip, lineAction([kind](QTextCursor& c) {
             const delta::ListKind now = delta::listOf(c);
             // A ticked item also belongs to the checklist, so the button ends the list there
             // instead of only unticking the item.
             const bool same = now == kind || (kind == delta::ListKind::unchecked &&
                                               now == delta::ListKind::checked);
             delta::setList(c, same ? delta::ListKind::none : kind);
           }),
           true);
  };
  listButton("bullet", QStringLiteral("\u2022 \u2261"), QStringLiteral("Liste a puces"),
             delta::ListKind::bullet);
  listButton("ordered", QStringLiteral("1."), QStringLiteral("Liste numerotee"),
             delta::ListKind::ordered);
  listButton("checklist", QStringLiteral("\u2610"), QStringLiteral("Liste de taches"),
             delta::ListKind::unchecked);
  button(lineRow, "quote", QStringLiteral("\u201C"), QStringLiteral("Citation"),
         lineAction([](QTextCursor& c) { delta::setBlockQuote(c, !delta::isBlockQuote(c)); }), true);
  button(lineRow, "codeBlock", QStringLiteral("{ }"), QStringLiteral("Bloc de code"),
         lineAction([](QTextCursor& c) { delta::setCodeBlock(c, !delta::isCodeBlock(c)); }), true);
  return bar;
}

// Flips one property, judged by the format at the cursor. The new format holds only that property,
// so merging it leaves the others alone; with nothing selected it applies to the text typed next.
void NotesCardAdd::toggleInline(const QString& name) {
  const QTextCharFormat now = editor_->currentCharFormat();
  QTextCharFormat f;
  if (name == QLatin1String("bold")) {
    // Uses the same threshold as `updateToolbar`, so a semi-bold text shows as bold and is turned
    // back to normal.
    f.setFontWeight(now.fontWeight() >= QFont::DemiBold ? QFont::Normal : QFont::Bold);
  } else if (name == QLatin1String("italic")) {
    f.setFontItalic(!now.fontItalic());
  } else if (name == QLatin1String("underline")) {
    f.setFontUnderline(!now.fontUnderline());
  } else if (name == QLatin1String("strike")) {
    f.setFontStrikeOut(!now.fontStrikeOut());
  } else if (name == QLatin1String("code")) {
    // Fixed pitch is the mark by which code is recognised, here and in the toolbar; the font
    // family only goes along with it.
    const bool on = !now.fontFixedPitch();
    f.setFontFixedPitch(on);
    f.setFontFamilies(on ? QStringList{QStringLiteral("monospace")} : QStringList{});
  }
  editor_->mergeCurrentCharFormat(f);
}

void NotesCardAdd::askLink() {
  QTextCursor c = editor_->textCursor();
  if (editor_->currentCharFormat().isAnchor()) {
    // With nothing selected, the word at the cursor is taken as the text to unlink.
    if (!c.hasSelection()) c.select(QTextCursor::WordUnderCursor);
    delta::setLink(c, QString());
    return;
  }
  auto* box = new QWidget;
  auto* h = new QHBoxLayout(box);
  auto* address = new QLineEdit;
  address->setObjectName(QStringLiteral("linkAddress"));
  address->setPlaceholderText(QStringLiteral("https://"));
  filterLineInput(address, LineInput::text);
  h->addWidget(address, 1);
  // The address box lies in a popover outside the editor, so the editor may be gone when the
  // answer comes.
  QPointer<NotesCardAdd> self(this);
  const auto apply = [self, address] {
    // The address is read before `backPage` closes the popover that the field belongs to.
    const QString href = address->text().trimmed();
    Navigator::instance().backPage();
    if (!self || href.isEmpty()) return;
    QTextCursor cursor = self->editor_->textCursor();
    if (cursor.hasSelection()) {
      delta::setLink(cursor, href);
    } else {
      // Nothing chosen: the address itself goes in as the link's text.
      QTextCharFormat link = self->editor_->currentCharFormat();
      // Remembers where the address begins so that it can be selected afterwards: 12 characters
      // inserted at 5 leave the cursor at 17, and moving back to 5 with the anchor kept selects
      // just those.
      const int start = cursor.position();
      cursor.insertText(href, link);
      cursor.setPosition(start, QTextCursor::KeepAnchor);
      delta::setLink(cursor, href);
      // Without this the new link would stay selected and the next key typed would replace it.
      cursor.clearSelection();
      self->editor_->setTextCursor(cursor);
    }
  };
  auto* ok = XButton::secondary(apply, QStringLiteral("Valider"));
  // Enter and the button do the same. The connection hangs on the box and ends with it.
  connect(address, &QLineEdit::returnPressed, box, apply);
  h->addWidget(ok);
  Popover::open(toolButton(QStringLiteral("link")), box, {.size = QSize(320, 56)});
  address->setFocus();
}

// Shows the format at the cursor on the buttons. `setChecked` does not emit `clicked`, so no
// action runs from here.
void NotesCardAdd::updateToolbar() {
  const QTextCharFormat f = editor_->currentCharFormat();
  const QTextCursor c = editor_->textCursor();
  const auto set = [this](const char* name, bool on) {
    if (QToolButton* b = toolButton(QString::fromLatin1(name))) b->setChecked(on);
  };
  set("bold", f.fontWeight() >= QFont::DemiBold);
  set("italic", f.fontItalic());
  set("underline", f.fontUnderline());
  set("strike", f.fontStrikeOut());
  set("code", f.fontFixedPitch());
  set("link", f.isAnchor());
  // One value drives the three buttons, so at most one is lit, and none for a level outside 1 to
  // 3.
  const int heading = delta::headingOf(c);
  set("h1", heading == 1);
  set("h2", heading == 2);
  set("h3", heading == 3);
  const delta::ListKind list = delta::listOf(c);
  set("bullet", list == delta::ListKind::bullet);
  set("ordered", list == delta::ListKind::ordered);
  set("checklist", list == delta::ListKind::checked || list == delta::ListKind::unchecked);
  set("quote", delta::isBlockQuote(c));
  set("codeBlock", delta::isCodeBlock(c));
}

XButton* NotesCardAdd::saveButton() const {
  return findChild<XButton*>(QStringLiteral("save"));
}

// Found by the name given in the constructor, so it returns null until the bar has been placed in
// the editor.
QWidget* NotesCardAdd::toolbar() const {
  return findChild<QWidget*>(QStringLiteral("toolbar"));
}

}  // namespace zelvora
