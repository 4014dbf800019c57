#pragma once

#include <QLabel>
#include <QWidget>

namespace zelvora {

// Shown in place of a page or form the role may not open. It offers no
// action.
class BrokenLink : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kTitle = "Oups, NON PERMIS !!!";
  static constexpr const char* kMessage =
      "Vous n'avez pas les autorisations requises pour effectuer cette action.\n"
      "Veuillez contacter votre hierachie!";

  explicit BrokenLink(QWidget* parent = nullptr);
};

}  // namespace zelvora
