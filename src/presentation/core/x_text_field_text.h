#pragma once

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QMargins>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "presentation/core/keyboard_type.h"
#include "presentation/core/text_editing_controller.h"

namespace zelvora {

// An error text, or nothing when the text is acceptable.
using TextFieldValidator = std::function<std::optional<QString>(const QString&)>;

// What a field may be given beyond its label. `borderGris` takes its outline
// and fill as arguments and reads `controllerField`; `full` takes its
// controller as an argument and reads `borderColor` and `color`.
struct XTextFieldTextOptions {
  QColor borderColor{0xE1, 0xE1, 0xE4};
  std::optional<QColor> color;  // the fill
  QMargins contentPadding{12, 12, 12, 12};
  TextEditingController* controllerField = nullptr;
  qreal fontSize = 14;
  QString hintText;
  QString initialValue;  // used only without a controller
  std::optional<KeyboardType> keyboardType;
  std::optional<int> maxLines;
  std::optional<bool> obscureText;
  QMargins padding{12, 12, 12, 12};
  QWidget* prefixIcon = nullptr;  // the field takes it over
  QWidget* suffixIcon = nullptr;  // the field takes it over
  TextFieldValidator validator;
  // The validator's text shows as soon as the user edits the field, and goes
  // once the text is valid (else only the form's validation shows it).
  bool checkWhileEditing = false;
};

// A labelled text field on a raised, rounded box. Every edit runs the change
// action with the whole text; the enclosing form's validation (validateAll)
// asks the validator and shows its text under the field. A one-line field
// holds one line: a line break typed or pasted becomes a blank. With the
// number keyboards (plain or decimal) only the characters 0-9 and "." get in,
// any other character typed or pasted is dropped ("1 500" is 1500); a text
// left that reads as no number ("1.2.3", ".") fails the validation, with the
// validator's message for an empty text or else kNoNumber.
class XTextFieldText : public QWidget {
  Q_OBJECT

 public:
  using Changed = std::function<void(const QString&)>;
  using Validator = TextFieldValidator;

  static constexpr QColor kFullBorder{0xE1, 0xE1, 0xE4};
  // The message of a number field whose text reads as no number, where its
  // validator has none.
  static constexpr const char* kNoNumber = "Le nombre n'est pas valide";

  using Options = XTextFieldTextOptions;
  using BorderGrisOptions = Options;
  using FullOptions = Options;

  static XTextFieldText* borderGris(const QColor& borderColor, std::optional<QColor> fillColor,
                                    const QString& label, Changed onChanged,
                                    const QColor& textColor, Options options = {});
  static XTextFieldText* full(TextEditingController* controller, const QString& label,
                              Changed onChanged, const QColor& textColor, Options options = {});

  // Validates every field under `form`; true when none shows an error.
  static bool validateAll(QWidget* form);
  // Scrolls the first field under `form` that shows an error (top to bottom,
  // then left to right) into view in every scroll area around it, and gives it
  // the focus.
  static void revealFirstError(QWidget* form);
  // The room of the error text is kept while there is none, so the fields
  // below never move when a message comes or goes.
  void keepErrorRoom();

  QString text() const;
  void setText(const QString& text);
  // The number field's text is read as a whole number (a quantity): a point
  // makes it no number.
  void setWholeNumber();
  // A number field's text reads as its number (core/number_text).
  bool readsAsNumber() const;
  // Asks the validator; shows its text under the field. True without error.
  bool validate();
  QString errorText() const;

  QString label() const { return label_; }
  QString hintText() const { return hint_; }
  QColor fillColor() const { return fill_; }
  QColor borderColor() const { return border_; }
  int maxLines() const { return maxLines_; }
  bool isObscured() const;
  // The label sits on the outline (the field has text or focus).
  bool labelFloating() const;

  // The editor: a line edit for one line, a plain text edit for more.
  QLineEdit* lineEdit() const { return line_; }
  QPlainTextEdit* textEdit() const { return multi_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class Frame;

  struct Setup {
    QString label;
    QString hint;
    QColor fill;
    QColor border;
    QColor text;
    QWidget* prefix = nullptr;
    QWidget* suffix = nullptr;
    int maxLines = 1;
    bool obscure = false;
    std::optional<KeyboardType> keyboard;
    QString initialValue;
    TextEditingController* controller = nullptr;
    Changed onChanged;
    Validator validator;
    bool checkWhileEditing = false;
    QMargins padding;
    QMargins contentPadding;
    qreal fontSize = 14;
  };

  static Setup sharedSetup(const QString& label, Changed onChanged, const QColor& textColor,
                           Options& o);
  explicit XTextFieldText(const Setup& setup);

  void edited(const QString& text);

  QString label_;
  QString hint_;
  QColor fill_;
  QColor border_;
  QColor textColor_;
  int maxLines_ = 1;
  bool filterNumbers_ = false;
  bool wholeNumber_ = false;  // setWholeNumber
  Changed onChanged_;
  Validator validator_;
  bool checkWhileEditing_ = false;
  QPointer<TextEditingController> controller_;
  Frame* frame_ = nullptr;
  QLineEdit* line_ = nullptr;
  QPlainTextEdit* multi_ = nullptr;
  QLabel* error_ = nullptr;
  bool syncing_ = false;
  bool keepRoom_ = false;  // keepErrorRoom
};

}  // namespace zelvora
