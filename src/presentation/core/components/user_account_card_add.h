#pragma once

#include <QBoxLayout>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

#include "domain/models/user_account.h"
#include "presentation/core/components/form_fields.h"
#include "presentation/core/x_drop_down_simple.h"

namespace zelvora {

class PhotoField;
class Popover;
class XButton;
class XDateAndTimePicker;

// The collaborator form, for a new account, another account and the signed-in
// user's own profile. Changes go into the form's own copy of the account
// (leaving without saving changes nothing else). The password is
// never shown: the field starts empty, and on a stored account an empty field
// keeps the password. Nobody sees the role row on their own account; only
// their own account has the palette. "Enregistre" validates, uploads a picked
// photo into "profil", hands the copy to `onSave`, then forgets the pick
// and the typed password.
class UserAccountCardAdd : public QWidget {
  Q_OBJECT

 public:
  using Save = std::function<void(std::shared_ptr<UserAccount>)>;

  struct Options {
    bool isProfile = false;
    // The planned work hours (the role may open the page's route).
    bool showHours = true;
  };

  UserAccountCardAdd(std::shared_ptr<UserAccount> account, Save onSave, Options options,
                     QWidget* parent = nullptr);

  // The colours the palette offers.
  static const std::vector<QColor>& paletteColors();

  const std::shared_ptr<UserAccount>& account() const { return account_; }
  bool allowed() const { return !fields_.empty(); }
  bool isOwnAccount() const;
  PhotoField* photo() const { return photo_; }
  // nullptr unless the account is the signed-in user's own.
  XButton* paletteButton() const { return palette_; }
  // "firstName", "lastName", "phone", "password"; null without the right.
  XTextFieldText* field(std::string_view key) const { return fields_.field(key); }
  // nullptr on the signed-in user's own account.
  XDropDownSimple<UserRole>* roleField() const { return role_; }
  XDateAndTimePicker* checkInField() const;
  XDateAndTimePicker* checkOutField() const;
  XButton* saveButton() const;

  QCoro::Task<> save();
  void openPalette();
  Popover* palettePopover() const { return paletteMenu_; }
  // Saves `color` at once onto the signed-in user's stored account, and
  // nothing else of the form.
  QCoro::Task<> chooseColor(QColor color);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::shared_ptr<UserAccount> account_;
  Save onSave_;
  Options options_;
  PhotoField* photo_ = nullptr;
  XButton* palette_ = nullptr;
  FormFields fields_;
  XDropDownSimple<UserRole>* role_ = nullptr;
  QBoxLayout* hours_ = nullptr;
  QPointer<Popover> paletteMenu_;
};

}  // namespace zelvora
