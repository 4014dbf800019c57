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

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildFigures();
  // Two columns of figures, one where the panel is too narrow for two.
  int figureColumns() const;

  std::shared_ptr<GestionCaisseController> controller_;
  FactureList* list_ = nullptr;
  QVBoxLayout* figuresBox_ = nullptr;
  QPointer<StatsInfoCardGridView> figures_;
  int shownColumns_ = 0;
};

}  // namespace zelvora
