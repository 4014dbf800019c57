#pragma once

#include <QFrame>
#include <QListWidget>
#include <QMargins>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace zelvora {

// What the drop-down fields share, whatever the type of their values: the
// chosen entry's control with a downward arrow, and a list of every entry's
// control that opens under the field. Choosing an entry shows it at once.
class XDropDownBase : public QWidget {
  Q_OBJECT

 public:
  enum class Look {
    card,  // raised, rounded, filled with primaryMain
    flat,  // transparent, square, the chosen entry at the right end
  };
  using Builder = std::function<QWidget*()>;

  int count() const { return static_cast<int>(builders_.size()); }
  // The entry shown as chosen; -1 for none.
  int currentIndex() const { return current_; }
  QWidget* chosenControl() const { return chosen_; }
  Look look() const { return look_; }

  // The open list; nullptr while closed.
  QListWidget* popupList() const { return popup_ ? list_ : nullptr; }
  void showPopup();
  void hidePopup();
  // Chooses entry `index`, as a click in the list does.
  void choose(int index);

 protected:
  XDropDownBase(Look look, QMargins contentMargin, qreal fontSize, QWidget* parent);

  void setEntries(std::vector<Builder> builders, int current);
  // The typed field runs the change action here.
  virtual void entryChosen(int index) = 0;

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void showChosen();

  Look look_;
  std::vector<Builder> builders_;
  int current_ = -1;
  QWidget* slot_ = nullptr;
  QWidget* chosen_ = nullptr;
  QPointer<QFrame> popup_;
  QListWidget* list_ = nullptr;
  QFont entryFont_;
};

// One entry of a drop-down: its value (none for an entry that chooses
// nothing) and how its control is built (once for the list, once more when it
// is the chosen one).
template <class T>
struct DropDownItem {
  std::optional<T> value;
  XDropDownBase::Builder build;

  // An entry shown as a plain text.
  static DropDownItem text(std::optional<T> value, const QString& label);
};

QWidget* dropDownTextEntry(const QString& label);

template <class T>
DropDownItem<T> DropDownItem<T>::text(std::optional<T> value, const QString& label) {
  return DropDownItem<T>{std::move(value), [label] { return dropDownTextEntry(label); }};
}

}  // namespace zelvora
