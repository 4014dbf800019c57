/*
 * Builds the pieces the forms share, so that they look and behave alike. A form first asks
 * gatedColumn for its layout and goes no further when it gets null; otherwise it adds its fields,
 * whose rules run at each edit, and closes the column with saveButton. The account picker's reload
 * and the photo upload are coroutines that take their widget as a QPointer and check it before
 * using it.
 */
#include "presentation/core/components/form_parts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <exception>

#include "core/detached_task.h"
#include "core/error_text.h"
#include "core/log.h"
#include "core/platform.h"
#include "core/service_locator.h"
#include "domain/providers/session_state.h"
#include "infrastructure/navigation/routes.h"
#include "infrastructure/session/session_view.h"
#include "presentation/core/broken_link.h"
#include "presentation/core/components/contact_rules.h"
#include "presentation/core/components/photo_field.h"
#include "presentation/core/custom_toast.h"
#include "presentation/core/line_input.h"
#include "presentation/core/page_text.h"
#include "presentation/core/select_user_account.h"
#include "presentation/core/surface.h"
#include "presentation/core/submit_on_enter.h"
#include "presentation/core/user_list_source.h"
#include "presentation/core/x_button.h"

namespace zelvora::form_parts {
namespace {

// The shared pointer parameter keeps the source alive for the whole wait, and the picker may have
// been destroyed by the time the accounts arrive.
QCoro::Task<> reloadAccountsPicker(QPointer<SelectUserAccount> picker,
                                   std::shared_ptr<UserListSource> source) {
  co_await source->getAllUser();
  if (picker) picker->rebuild();
}

}  // namespace

QVBoxLayout* gatedColumn(QWidget* form, std::string_view route, int margin, int brokenMargin) {
  auto* column = new QVBoxLayout(form);
  // On refusal the form already has its layout, filled by the broken-link view, so a caller that
  // gets null must add neither fields nor another layout.
  if (!Routes::roleController(route)) {
    column->setContentsMargins(brokenMargin, brokenMargin, brokenMargin, brokenMargin);
    column->addWidget(new BrokenLink(form), 1);
    return nullptr;
  }
  column->setContentsMargins(margin, margin, margin, margin);
  column->setSpacing(12);
  return column;
}

TextFieldValidator required(QString message) {
  // The closure owns the message, so the validator can outlive the call that made it.
  return [message = std::move(message)](const QString& text) {
    return contact_rules::required(text, message);
  };
}

TextFieldValidator notBlank(QString message) {
  return [message = std::move(message)](const QString& text) -> std::optional<QString> {
    // Trimming is for the test only: a text of spaces fails, and the field's own text is left as
    // typed. An empty optional means the rule passes.
    if (text.trimmed().isEmpty()) return message;
    return std::nullopt;
  };
}

std::optional<std::int64_t> wholeNumber(const QString& text) { return wholeOf(text); }

QLabel* caption(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  QFont f = label->font();
  f.setPixelSize(13);
  f.setWeight(QFont::DemiBold);
  label->setFont(f);
  label->setStyleSheet(QStringLiteral("color: #131313;"));
  return label;
}

QLabel* choiceLabel(const QString& text, QWidget* parent) {
  return textLabel(text, 14, QColor(0x13, 0x13, 0x13), QFont::Medium, parent);
}

SelectUserAccount* userPicker(std::function<void(const UserAccount&)> onChosen,
                              std::optional<std::int64_t> preselected, QWidget* parent) {
  // Without a given account the signed-in user is preselected; when nobody is signed in, nothing
  // is.
  if (!preselected) {
    const std::optional<UserAccount> me = SessionView::current().currentUser();
    if (me) preselected = me->id;
  }
  auto* picker =
      new SelectUserAccount(std::move(onChosen), preselected, UserListSource::current(), parent);
  // The picker is returned at once with the list at hand, while the reload runs detached and
  // rebuilds it when done. When the locator finds no source, the picker keeps what it was built
  // with.
  if (auto source = ServiceLocator::instance().find<UserListSource>()) {
    startDetached(reloadAccountsPicker(picker, std::move(source)), "SelectUserAccount getAllUser");
  }
  return picker;
}

QLabel* currencySuffix() {
  auto* label =
      new QLabel(QString::fromStdString(SessionView::current().currencyCode().value_or("XFA")));
  label->setObjectName(QStringLiteral("currency"));
  return label;
}

QString structureCurrency() {
  const auto& code = SessionState::shared()->currentStructure->currencyCode;
  // An unset code and an empty one both fall back to XFA.
  return code && !code->empty() ? QString::fromStdString(*code) : QStringLiteral("XFA");
}

// Call it once the parts are in the form, as only the direct children present now are changed. The
// width is 1 and not 0 because Qt layouts read 0 as no minimum set and go back to the widget's own
// minimum size hint.
void letSqueeze(QWidget* form, const QWidget* except) {
  for (QWidget* part : form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (part != except) part->setMinimumWidth(1);
  }
}

XButton* saveButton(QWidget* form, QVBoxLayout* column, std::function<void()> onSave) {
  XButton* save = XButton::secondary(std::move(onSave), trText("Enregistre"), {.width = 130});
  save->setObjectName(QStringLiteral("save"));
  save->runsSaves();
  column->addWidget(save, 0, Qt::AlignRight);
  // The stretch takes the height left under the button, so anything added to the column afterwards
  // lands below that gap. Call saveButton last.
  column->addStretch(1);
  SubmitOnEnter::install(form, save);
  return save;
}

QCoro::Task<PhotoUpload> uploadPhoto(QPointer<PhotoField> photo, std::string who) {
  PhotoUpload result;
  // A photo field already gone returns the result untouched and without a toast.
  if (!photo) co_return result;
  try {
    result.address = co_await photo->upload("profil");
  } catch (const std::exception& e) {
    logError(who + " upload " + errorText(e));
    CustomToast::errorToast();
    co_return result;
  }
  // Set only once the upload has returned, so a caller can tell a finished upload from a failed
  // one without looking at the address.
  result.ok = true;
  co_return result;
}

XTextFieldText* field(const QString& label, const QString& initial,
                      std::function<void(const QString&)> onChanged, KeyboardType keyboard,
                      TextFieldValidator validator, bool obscure, QWidget* suffix, int maxLines) {
  XTextFieldText::BorderGrisOptions options;
  options.initialValue = initial;
  options.keyboardType = keyboard;
  options.validator = std::move(validator);
  options.obscureText = obscure;
  options.maxLines = maxLines;
  options.suffixIcon = suffix;
  // The form's own margins frame the fields.
  options.padding = QMargins(0, 6, 0, 6);
  XTextFieldText* f = XTextFieldText::borderGris(QColor(0xC2, 0xC3, 0xC9), QColor(0xFD, 0xFD, 0xFE),
                                                 label, std::move(onChanged),
                                                 QColor(0x13, 0x13, 0x13), options);
  if (QLineEdit* line = f->lineEdit()) {
    // textEdited comes from typing alone, so the initial value raises no message while the form is
    // being built. With the field as context, the connection ends when the field does.
    QObject::connect(line, &QLineEdit::textEdited, f, [f] { f->validate(); });
  }
  return f;
}

void paintFormBackground(QWidget* form, QPainter& p) {
  if (Platform::isPhone()) return;
  p.setRenderHint(QPainter::Antialiasing);
  // The rectangle is in the form's own coordinates, so the painter has to be one opened on the
  // form. Phones return above and keep the page's own ground.
  Surface::paint(p, form->rect(),
                 Surface::Style{.fill = QColor(0xEE, 0xEE, 0xF0), .corners = Corners::all(10)});
}

QWidget* title(const QString& text) {
  // Made without a parent, so it belongs to the caller until a layout or a parent widget takes it.
  return textLabel(text, 16, QColor(0x13, 0x13, 0x13), QFont::Bold, nullptr);
}

}  // namespace zelvora::form_parts
