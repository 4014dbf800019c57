#pragma once

#include <QObject>
#include <QString>

namespace zelvora {

// The text of a field, held outside it: the form that owns the controller
// reads and sets the text; every field given the controller shows and edits
// it.
class TextEditingController : public QObject {
  Q_OBJECT

 public:
  explicit TextEditingController(QString text = {}, QObject* parent = nullptr)
      : QObject(parent), text_(std::move(text)) {}

  const QString& text() const { return text_; }
  void setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    emit textChanged(text_);
  }
  void clear() { setText(QString()); }

 signals:
  void textChanged(const QString& text);

 private:
  QString text_;
};

}  // namespace zelvora
