#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QWidget>
#include <functional>

#include "presentation/core/text_editing_controller.h"

namespace zelvora {

// The search field of the list pages: the hint (translated, first letter in
// capitals, the rest in lower case), the text, and a magnifier that runs the
// search action. It takes the keyboard focus when it first shows on a desktop.
class XTextSearch : public QWidget {
  Q_OBJECT

 public:
  XTextSearch(std::function<void(const QString&)> onChanged, std::function<void()> onSearch,
              const QString& hintText, qreal fontSize = 14,
              TextEditingController* controller = nullptr, QWidget* parent = nullptr);

  // "RECHERCHER un CLIENT" -> "Rechercher un client".
  static QString capitalised(const QString& text);

  QLineEdit* lineEdit() const { return edit_; }
  QToolButton* searchButton() const { return search_; }
  QString hint() const { return edit_->placeholderText(); }
  // Names the field among its page controller's searches: its hint, unless
  // set (pages of one controller whose fields share a hint).
  QString key() const { return key_.isEmpty() ? hint() : key_; }
  void setKey(const QString& key) { key_ = key; }
  // Puts `text` in the field and runs it, as typed.
  void showSearch(const QString& text);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::function<void(const QString&)> onChanged_;
  std::function<void()> onSearch_;
  QPointer<TextEditingController> controller_;
  // While the field is empty its font shrinks (down to 10 px) until the hint fits.
  void fitHint();
  int basePixelSize_ = 0;
  QLineEdit* edit_ = nullptr;
  QToolButton* search_ = nullptr;
  bool focusedOnce_ = false;
  QString key_;
};

}  // namespace zelvora
