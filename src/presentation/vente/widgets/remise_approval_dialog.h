#pragma once

#include <QSize>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>

#include "presentation/core/barrier.h"

namespace zelvora {

class XButton;
class XTextFieldText;

// "Validation de la remise": a manager's password before a discount is saved.
// "Valider" asks `approve` with the typed password; the dialog closes when it
// answers yes and keeps its message under the field when it answers no.
// "Annuler", Escape and the close step leave without approval. The typed
// text is cleared when the dialog closes. A tap beside it does not close it.
class RemiseApprovalDialog : public Barrier {
  Q_OBJECT

 public:
  using Approve = std::function<QCoro::Task<bool>(QString password)>;

  static constexpr const char* kTitle = "Validation de la remise";
  static constexpr const char* kLabel = "Mot de passe d'un gerant";
  static constexpr const char* kRequired = "Le mot de passe est requis";
  static constexpr const char* kDenied =
      "Vous n'avez pas assez d'autorisation pour valider une remise";

  // Opens over `host`'s window (the active window when null).
  static RemiseApprovalDialog* open(QWidget* host, QSize screenSize, Approve approve);
  // Opens and completes with true once approved, false when left.
  static QCoro::Task<bool> ask(QSize screenSize, Approve approve, QWidget* host = nullptr);

  XTextFieldText* passwordField() const { return field_; }
  XButton* cancelButton() const;
  XButton* validateButton() const;
  QWidget* card() const { return card_; }

  // Runs the "Valider" step.
  QCoro::Task<> valider();
  // Closes with `approved` (once).
  void finish(bool approved);

 signals:
  void finished(bool approved);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void place() override;
  void closed() override;

 private:
  RemiseApprovalDialog(QWidget* window, QSize screenSize, Approve approve);

  Approve approve_;
  QSize cardSize_;
  QWidget* card_ = nullptr;
  XTextFieldText* field_ = nullptr;
  bool denied_ = false;
  bool checking_ = false;
  bool approved_ = false;
};

}  // namespace zelvora
