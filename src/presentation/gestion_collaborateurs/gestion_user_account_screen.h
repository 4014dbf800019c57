#pragma once

#include <QWidget>
#include <memory>
#include <string>

#include "presentation/core/components/form_screen.h"
#include "presentation/core/components/list_screen.h"

namespace zelvora {

class UserAccountCard;
class UserAccountCardAdd;
class UserAccountController;

// "/employers": the search, the collaborator cards and, on a desktop, the
// side form of a new collaborator.
class GestionUserAccountScreen
    : public ListScreenOf<UserAccountController, UserAccountCard, UserAccountCardAdd> {
  Q_OBJECT

 public:
  GestionUserAccountScreen(std::shared_ptr<UserAccountController> controller, std::string route,
                           QWidget* parent = nullptr);

 private:
  // The cards' actions "contact", "edit", "delete", "presence".
  void cardAction(const QString& action, const QModelIndex& index, const QRect& rect) override;
  void buildSideForm();
};

// "/employers/create" and "/profile": the collaborator form on the edited
// account, or on the signed-in user's own.
class AddUserAccountScreen : public FormScreen<UserAccountController, UserAccountCardAdd> {
  Q_OBJECT

 public:
  AddUserAccountScreen(std::shared_ptr<UserAccountController> controller, bool isProfile,
                       std::string route, QWidget* parent = nullptr);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* scroll_ = nullptr;
};

}  // namespace zelvora
