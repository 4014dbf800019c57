#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

class QVBoxLayout;

namespace zelvora {

class FactureList;
class GestionCaisseController;
class Router;
class StatsInfoCardGridView;

// The body of "/caisse": on desktops the figures ("Recette") beside the
// seller's sales history; on phones the history alone.
class GestionCaisseScreen : public QWidget {
  Q_OBJECT

 public:
  GestionCaisseScreen(std::shared_ptr<GestionCaisseController> controller, Router* router,
                      QWidget* parent = nullptr);

  FactureList* list() const { return list_; }
  // Null on phones.
  StatsInfoCardGridView* figures() const;

 private:
  void buildFigures();

  std::shared_ptr<GestionCaisseController> controller_;
  FactureList* list_ = nullptr;
  QVBoxLayout* figuresBox_ = nullptr;
  QPointer<StatsInfoCardGridView> figures_;
};

}  // namespace zelvora
