/*
 * Keeps a two-page stack, list view and no-data page, in step with the controller's observables.
 * The bound list is copied, filtered by deletion mark and handed to the model; card signals lead
 * back to the controller or the router.
 */
#include "presentation/register/widgets/structure_list.h"

#include <QListView>

#include <vector>

#include "core/detached_task.h"
#include "core/list/record_rows.h"
#include "presentation/core/navigator.h"
#include "presentation/core/no_data_widget.h"
#include "presentation/register/controllers/register_controller.h"
#include "presentation/register/widgets/structure_card.h"

namespace zelvora {

StructureList::StructureList(RegisterController* controller, Deleted deleted, QWidget* parent)
    : QStackedWidget(parent) {
  list_ = new QListView(this);
  list_->setObjectName(QStringLiteral("structures"));
  model_ = makeRecordListModel<Structure>(this);
  list_->setModel(model_);
  card_ = new StructureCard(list_);
  card_->install(list_);
  list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
  addWidget(list_);
  noData_ = new NoDataWidget(controller, this);
  addWidget(noData_);

  connect(card_, &StructureCard::continuer, this, [controller](const Structure& chosen) {
    startDetached(controller->switchStructure(chosen), "switchStructure");
  });
  connect(card_, &StructureCard::logoTapped, this, [](const Structure&) { openRoute("/clients"); });
  controller->structureList.bind(this, [this, deleted](const ObservableList<Structure>& all) {
    std::vector<Structure> shown;
    for (const Structure& s : all) {
      if (deleted == Deleted::shown || !s.deleteAt) shown.push_back(s);
    }
    // The page follows the filtered rows, so a list of deleted structures alone shows the no-data
    // page when they are hidden. This test must precede the move below, which gives the rows away.
    setCurrentWidget(shown.empty() ? static_cast<QWidget*>(noData_) : list_);
    model_->refreshRecords(std::move(shown));
  });
  // No record changes here, so repainting is enough; a QListView paints its items on the viewport.
  controller->refreshFlag.bind(this, [this](bool) { list_->viewport()->update(); });
}

}  // namespace zelvora
