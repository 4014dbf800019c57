/*
 * Builds a list page from a search field, a stack of views and, off phones, a side panel, and
 * places these parts itself in resizeEvent. The view on show is chosen in updateEmpty, from the
 * other view's flag and the model's row count; model signals and the setters lead there. Search
 * text travels both ways between the field and the controller. Widgets given to the setters belong
 * to the page, which disposes of the previous one when a new one comes.
 */
#include "presentation/core/components/list_page.h"

#include <QHBoxLayout>
#include <QPalette>
#include <algorithm>
#include <QListView>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/page_controller.h"
#include "core/platform.h"
#include "presentation/core/no_data_widget.h"
#include "presentation/core/page_text.h"
#include "presentation/core/surface.h"
#include "presentation/core/unsaved_input.h"
#include "presentation/core/x_button.h"
#include "presentation/core/x_text_search.h"

namespace zelvora {
namespace {

// The light band the search field sits in.
class TintedBand final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xF2, 0xF4, 0xF8));
  }
};

}  // namespace

// Layout{} stands for the default page: side panel, no band.
ListPage::ListPage(PageController* controller, QAbstractItemModel* shown, XTextSearch* search,
                   std::function<void()> onPlus, const QString& sideTitle, QWidget* parent)
    : ListPage(controller, shown, search, std::move(onPlus), sideTitle, Layout{}, parent) {}

ListPage::ListPage(PageController* controller, QAbstractItemModel* shown, XTextSearch* search,
                   std::function<void()> onPlus, const QString& sideTitle, Layout layout,
                   QWidget* parent)
    : QWidget(parent), shown_(shown), search_(search) {
  setObjectName(QStringLiteral("ListPage"));
  const bool phone = Platform::isPhone();
  left_ = new QWidget(this);
  auto* column = new QVBoxLayout(left_);
  column_ = column;
  column->setContentsMargins(phone ? 8 : 10, 10, phone ? 8 : 10, 0);
  column->setSpacing(10);
  // In this branch plus_ and searchRow_ stay null, so `onPlus` is unused and a filter row goes
  // straight above the stack.
  if (!phone && layout.searchBand && search_) {
    band_ = new TintedBand(this);
    band_->setObjectName(QStringLiteral("searchBand"));
    auto* bandRow = new QHBoxLayout(band_);
    bandRow->setContentsMargins(10, 0, 10, 0);
    search_->setParent(band_);
    search_->setFixedSize(350, 70);
    bandRow->addWidget(search_);
    bandRow->addStretch(1);
  } else {
    auto* searchRow = new QHBoxLayout;
    searchRow_ = searchRow;
    if (search_) {
      search_->setParent(left_);
      searchRow->addWidget(search_, 1);
    } else {
      searchRow->addStretch(1);
    }
    if (phone && onPlus) {
      // The button has no parent until addLayout below hands the row's widgets to left_.
      plus_ = XButton::primary(std::move(onPlus), QStringLiteral("+"),
                               {.fontSize = 20, .height = 44, .width = 48});
      plus_->setObjectName(QStringLiteral("plus"));
      searchRow->addWidget(plus_);
    }
    if (search_ || plus_) {
      column->addLayout(searchRow);
    } else {
      // Never added to a layout, this row has no owner that would free it. The null searchRow_
      // then tells setFilterRow to insert above the stack instead.
      delete searchRow;
      searchRow_ = nullptr;
    }
  }

  views_.stack = new QStackedWidget(left_);
  views_.list = new QListView(views_.stack);
  views_.list->setObjectName(QStringLiteral("cards"));
  // Cards as wide as the list, laid out again when it is resized.
  views_.list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  views_.list->setResizeMode(QListView::Adjust);
  views_.list->setModel(shown);
  views_.noData = new NoDataWidget(controller, views_.stack);
  views_.stack->addWidget(views_.list);
  views_.stack->addWidget(views_.noData);
  column->addWidget(views_.stack, 1);

  if (!phone && layout.sidePanel) {
    // The side panel's raised card.
    side_ = new SurfaceBox(
        {.fill = QColor(0xFD, 0xFD, 0xFE), .corners = Corners::all(10), .elevation = 3}, this);
    side_->setObjectName(QStringLiteral("sidePanel"));
    auto* sideLayout = new QVBoxLayout(side_);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(side_);
    // A click on the form's background leaves the focus in its field.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport is filled with the same colour as the raised card, and `inner` inherits that
    // palette, so the scroll area does not stand out from the panel.
    QPalette light = scroll->viewport()->palette();
    light.setColor(QPalette::Window, QColor(0xFD, 0xFD, 0xFE));
    scroll->viewport()->setPalette(light);
    scroll->viewport()->setAutoFillBackground(true);
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("sideInner"));
    sideColumn_ = new QVBoxLayout(inner);
    sideColumn_->setContentsMargins(8, 12, 8, 12);
    sideColumn_->setSpacing(10);
    if (!sideTitle.isEmpty()) {
      QLabel* title = textLabel(sideTitle, 17, QColor(0x13, 0x13, 0x13), QFont::Bold, inner);
      title->setObjectName(QStringLiteral("sideTitle"));
      title->setWordWrap(true);
      sideColumn_->addWidget(title);
    }
    // This stretch must remain the last item: it pushes the form to the top, and setSideForm
    // inserts just before it.
    sideColumn_->addStretch(1);
    scroll->setWidget(inner);
    sideLayout->addWidget(scroll);
  }

  // Needs the finished stack, because it ends in updateEmpty, which picks one of its views.
  followShown();
  if (controller && search_) followSearch(controller);
}

void ListPage::followSearch(PageController* controller) {
  const QString field = search_->key();
  // The lambda below lives as long as the page's connection, which may outlast the controller; the
  // QPointer then turns null and the text is not noted.
  const QPointer<PageController> noted(controller);
  // A search the controller kept from an earlier screen: shown, and run again
  // over the list as it is now.
  const QString kept = controller->searchOf(field);
  if (!kept.isEmpty()) search_->showSearch(kept);
  // textEdited fires for the user's typing but not for setText, so text put in by the searchNoted
  // handler below is not noted a second time.
  connect(search_->lineEdit(), &QLineEdit::textEdited, this,
          [this, noted, field](const QString& text) {
            if (noted) noted->noteSearch(field, text);
            // A new search: its first hits at the top.
            views_.list->scrollToTop();
          });
  connect(controller, &PageController::searchNoted, this,
          [this, field](const QString& name, const QString& text) {
            QLineEdit* edit = search_->lineEdit();
            // Other fields' searches are ignored. Equal text is left alone too, because setText
            // would move the cursor to the end while the user types in the middle of a word.
            if (name == field && edit->text() != text) edit->setText(text);
          });
}

void ListPage::followShown() {
  // The old links go first; otherwise a model no longer shown would keep triggering updateEmpty
  // after a switch.
  for (const auto& link : shownLinks_) disconnect(link);
  shownLinks_.clear();
  if (shown_) {
    // These two signals share one signature and can be looped over; modelReset and layoutChanged
    // differ and are connected separately.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
      shownLinks_ << connect(shown_, signal, this, [this] { updateEmpty(); });
    }
    shownLinks_ << connect(shown_, &QAbstractItemModel::modelReset, this, [this] { updateEmpty(); });
    shownLinks_ << connect(shown_, &QAbstractItemModel::layoutChanged, this,
                           [this] { updateEmpty(); });
  }
  updateEmpty();
}

void ListPage::setShownModel(QAbstractItemModel* model) {
  if (model == shown_) return;
  shown_ = model;
  // The view does not own its model, so the caller has to keep it alive while it is shown.
  views_.list->setModel(model);
  followShown();
}

void ListPage::setFilterRow(QWidget* row) {
  // Passing nullptr just removes the current row.
  if (filterRow_) filterRow_->deleteLater();
  filterRow_ = row;
  if (!row) return;
  if (!search_ && searchRow_) {
    // The row takes the search field's place, and the room the stretch kept.
    for (int i = searchRow_->count() - 1; i >= 0; --i) {
      if (searchRow_->itemAt(i)->spacerItem()) delete searchRow_->takeAt(i);
    }
    searchRow_->insertWidget(0, row, 1);
  } else {
    // The stack's index is looked up at each call, which puts the row directly above the list
    // whatever precedes it.
    column_->insertWidget(column_->indexOf(views_.stack), row);
  }
}

void ListPage::setSideForm(QWidget* form) {
  if (!sideColumn_) {
    // Without a side panel the form is deleted at once, so the caller must not use its pointer
    // after this call.
    delete form;
    return;
  }
  if (sideForm_) {
    // Gone at once: no click reaches the form it replaces (a second click on
    // the save button of the form just saved).
    sideForm_->hide();
    sideForm_->deleteLater();
  }
  sideForm_ = form;
  unsaved_input::markForm(form);
  // count() - 1 is the place of the closing stretch: with a title and the stretch the form goes in
  // at index 1, between them.
  if (form) sideColumn_->insertWidget(sideColumn_->count() - 1, form);
}

bool ListPage::showsList() const { return views_.stack->currentWidget() == views_.list; }

void ListPage::setOtherView(QWidget* view) {
  if (views_.other) views_.other->deleteLater();
  views_.other = view;
  // Adding the view does not show it: that takes the flag of showOtherView, which is kept when the
  // view is replaced and may also be set before one exists.
  if (view) views_.stack->addWidget(view);
  updateEmpty();
}

void ListPage::showOtherView(bool shown) {
  views_.otherShown = shown;
  updateEmpty();
}

QWidget* ListPage::currentView() const { return views_.stack->currentWidget(); }

void ListPage::setSideMinimumWidth(int width) {
  sideMinimum_ = width;
  // Lays the page out again without a real event; resizeEvent skips the base class for nullptr.
  // Without a side panel the value is only stored.
  if (side_) resizeEvent(nullptr);
}

void ListPage::updateEmpty() {
  // The other view wins over both the list and the empty view, however many rows there are.
  if (views_.otherShown && views_.other) {
    views_.stack->setCurrentWidget(views_.other);
    return;
  }
  const bool empty = !shown_ || shown_->rowCount() == 0;
  views_.stack->setCurrentWidget(empty ? static_cast<QWidget*>(views_.noData) : views_.list);
}

void ListPage::resizeEvent(QResizeEvent* event) {
  if (event) QWidget::resizeEvent(event);
  // The search field, fixed at 70 high, is centred in the 86 of the band, with 8 above and below.
  const int top = band_ ? 86 : 0;
  if (band_) band_->setGeometry(0, 0, width(), top);
  const QRect below(0, top, width(), height() - top);
  if (!side_) {
    left_->setGeometry(below);
    return;
  }
  // The left part gets three fifths unless the panel's minimum needs more. At a width of 1000 and
  // no minimum it is 600 and the panel 388; with a minimum of 500 it shrinks to 488 and the panel
  // gets exactly 500. The outer max keeps it from going negative in a window narrower than the
  // minimum plus 12.
  const int leftWidth = std::max(0, std::min(width() * 3 / 5, width() - 12 - sideMinimum_));
  left_->setGeometry(0, top, leftWidth, below.height());
  side_->setGeometry(leftWidth + 6, top + 6, width() - leftWidth - 12, below.height() - 12);
}

}  // namespace zelvora
