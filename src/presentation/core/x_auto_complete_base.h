#pragma once

#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "presentation/core/text_editing_controller.h"

namespace zelvora {

// What the type-ahead field shares, whatever the type of its suggestions: the
// line edit on a card, and the box of suggestions that opens under it while
// it has the focus. The box shows every suggestion it is given, without any
// matching of its own; "Aucune suggestion trouvée" when there is none, "Liste
// vide" when they cannot be had.
class XAutoCompleteBase : public QWidget {
  Q_OBJECT

 public:
  QLineEdit* lineEdit() const { return edit_; }
  bool isSuggestionBoxOpen() const { return box_ && box_->isVisible(); }
  QWidget* suggestionBox() const { return box_; }
  // The suggestions' list; empty when the box shows a message.
  QListWidget* suggestionList() const { return list_; }
  // The message the box shows instead of suggestions; "" when it has some.
  QString boxMessage() const;

  // Opens (or refreshes) the box, as taking the focus does.
  void openSuggestions();
  void closeSuggestions();
  // Picks suggestion `index`, as a click does.
  void pick(int index);

 protected:
  struct Setup {
    TextEditingController* controller = nullptr;
    QString initialText;
    QString label;
    QString hint;
    QIcon suffixIcon;
    qreal cornerRadius = 10;
    bool cardCorners = true;
  };

  XAutoCompleteBase(const Setup& setup, QWidget* parent);
  ~XAutoCompleteBase() override;

  // One control per suggestion, read afresh; throws when they cannot be had.
  virtual std::vector<QWidget*> buildSuggestions() = 0;
  virtual void picked(int index) = 0;
  virtual void edited(const QString& text) = 0;

  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fill();
  void placeBox();
  void showMessage(const QString& text);

  QPointer<TextEditingController> controller_;
  qreal cornerRadius_ = 10;
  bool cardCorners_ = true;
  QLineEdit* edit_ = nullptr;
  QPointer<QWidget> box_;
  QListWidget* list_ = nullptr;
  QLabel* message_ = nullptr;
};

}  // namespace zelvora
