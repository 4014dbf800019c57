#pragma once

// Checks that what a page shows is not cut: every shown label, button and
// field lies wholly inside each widget it sits in (a scroll area's viewport
// included, so what needs scrolling counts as cut), and its text fits.

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

namespace zelvora::test {

inline std::string describe(const QWidget* w) {
  std::string name = w->metaObject()->className();
  if (!w->objectName().isEmpty()) name += "#" + w->objectName().toStdString();
  if (const auto* l = qobject_cast<const QLabel*>(w); l && !l->text().isEmpty()) {
    name += " \"" + l->text().left(40).toStdString() + "\"";
  } else if (const auto* b = qobject_cast<const QAbstractButton*>(w); b && !b->text().isEmpty()) {
    name += " \"" + b->text().left(40).toStdString() + "\"";
  }
  return name;
}

inline std::string rectText(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
         "x" + std::to_string(r.height());
}

// "" when `w` lies inside every ancestor up to and including `root`.
inline std::string clipping(const QWidget* w, const QWidget* root) {
  const QRect own(w->mapTo(root, QPoint(0, 0)), w->size());
  for (const QWidget* a = w->parentWidget(); a; a = a->parentWidget()) {
    const QRect area(a->mapTo(root, QPoint(0, 0)), a->size());
    if (!area.contains(own)) {
      return describe(w) + " at " + rectText(own) + " is cut by " + describe(a) + " at " +
             rectText(area);
    }
    if (a == root) break;
  }
  return {};
}

// "" when the text of a label or button fits the room it has.
inline std::string overflow(const QWidget* w) {
  if (const auto* l = qobject_cast<const QLabel*>(w)) {
    if (l->text().isEmpty() || l->textFormat() == Qt::RichText) return {};
    const QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    const QFontMetrics fm(l->font());
    if (l->wordWrap()) {
      const int needed = l->heightForWidth(l->width());
      if (needed > l->height()) {
        return describe(w) + " needs " + std::to_string(needed) + " of height, has " +
               std::to_string(l->height());
      }
      return {};
    }
    const QRect text = fm.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, l->text());
    if (text.width() > room.width() || fm.height() > room.height()) {
      return describe(w) + " needs " + std::to_string(text.width()) + "x" +
             std::to_string(fm.height()) + ", has " + rectText(room);
    }
    return {};
  }
  if (const auto* e = qobject_cast<const QLineEdit*>(w)) {
    // A field's hint shows whole while the field is empty.
    if (!e->text().isEmpty() || e->placeholderText().isEmpty()) return {};
    const int needed = QFontMetrics(e->font()).horizontalAdvance(e->placeholderText());
    const QMargins m = e->textMargins();
    const int room = e->contentsRect().width() - m.left() - m.right() - 4;
    if (needed > room) {
      return describe(w) + " hint \"" + e->placeholderText().toStdString() + "\" needs " +
             std::to_string(needed) + ", has " + std::to_string(room);
    }
    return {};
  }
  if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
    if (b->text().isEmpty()) return {};
    // A button that lays out its own label (wrapping it where narrow) says whether it shows whole.
    if (const QVariant whole = b->property("labelWhole"); whole.isValid()) {
      if (whole.toBool()) return {};
      return describe(w) + " label cut at " + std::to_string(b->width()) + "x" + std::to_string(b->height());
    }
    const QFontMetrics fm(b->font());
    const int needed = fm.horizontalAdvance(b->text());
    if (needed > b->width() || fm.height() > b->height()) {
      return describe(w) + " needs " + std::to_string(needed) + "x" + std::to_string(fm.height()) +
             ", has " + std::to_string(b->width()) + "x" + std::to_string(b->height());
    }
  }
  return {};
}

// Every problem of the shown labels, buttons and fields under `root`.
inline std::vector<std::string> cutControls(const QWidget* root,
                                            const std::function<bool(const QWidget*)>& skip = {}) {
  std::vector<std::string> problems;
  for (const QWidget* w : root->findChildren<QWidget*>()) {
    const bool control = qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
                         qobject_cast<const QLineEdit*>(w);
    if (!control || !w->isVisibleTo(root) || w->size().isEmpty()) continue;
    if (skip && skip(w)) continue;
    if (std::string cut = clipping(w, root); !cut.empty()) problems.push_back(cut);
    if (std::string over = overflow(w); !over.empty()) problems.push_back(over);
  }
  return problems;
}

// The viewport of the innermost scroll area (not an item view) that `w` sits
// in below `root`; nullptr when none.
inline const QWidget* scrolledViewportOf(const QWidget* w, const QWidget* root) {
  for (const QWidget* a = w->parentWidget(); a && a != root; a = a->parentWidget()) {
    const auto* area = qobject_cast<const QAbstractScrollArea*>(a->parentWidget());
    if (area && area->viewport() == a && !area->inherits("QAbstractItemView")) return a;
  }
  return nullptr;
}

// As cutControls, for a page whose scroll areas may hold more than shows: what
// a scroll area holds must fit across its viewport and show its text whole,
// and may go on below it (reached by scrolling); the rest must lie wholly
// inside `root`.
inline std::vector<std::string> cutControlsScrolling(const QWidget* root) {
  std::vector<std::string> problems;
  for (const QWidget* w : root->findChildren<QWidget*>()) {
    const bool control = qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
                         qobject_cast<const QLineEdit*>(w);
    if (!control || !w->isVisibleTo(root) || w->size().isEmpty()) continue;
    if (std::string over = overflow(w); !over.empty()) problems.push_back(over);
    const QWidget* viewport = scrolledViewportOf(w, root);
    if (!viewport) {
      if (std::string cut = clipping(w, root); !cut.empty()) problems.push_back(cut);
      continue;
    }
    const QWidget* content = w;
    while (content->parentWidget() != viewport) content = content->parentWidget();
    if (content != w) {
      if (std::string cut = clipping(w, content); !cut.empty()) problems.push_back(cut);
    }
    const QRect own(w->mapTo(viewport, QPoint(0, 0)), w->size());
    if (own.left() < 0 || own.right() >= viewport->width()) {
      problems.push_back(describe(w) + " at " + rectText(own) + " is wider than the scrolled " +
                         describe(viewport) + " of width " + std::to_string(viewport->width()));
    }
    if (std::string cut = clipping(viewport->parentWidget(), root); !cut.empty()) {
      problems.push_back(cut);
    }
  }
  return problems;
}

inline std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += "\n  " + l;
  return out;
}

}  // namespace zelvora::test
