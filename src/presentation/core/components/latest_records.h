#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "domain/models/depense.h"
#include "core/list/list_rows.h"
#include "domain/models/facture.h"

class QListView;

namespace zelvora {

class RecordCardDelegate;
class RecordListModel;

// The card delegate of the dashboard's latest receipts. Unset, a short row of
// our own is painted; the sales feature sets its read-only card here.
using CardDelegateFactory = std::function<RecordCardDelegate*(QObject* parent)>;
CardDelegateFactory& dashboardFactureCard();

// At most the first four records of a list, as cards, without a scroll bar of
// their own (the page scrolls).
class LatestRecords : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::size_t kShown = 4;

  explicit LatestRecords(bool depenses, QWidget* parent = nullptr);

  void setDepenses(const std::vector<Depense>& records);
  void setFactures(const std::vector<Facture>& records);
  // The first rows' records alone are built.
  void setFactures(const ListRows<Facture>& rows);
  RecordListModel* model() const { return model_; }
  QListView* view() const { return view_; }

 private:
  void fitHeight();

  RecordListModel* model_ = nullptr;
  QListView* view_ = nullptr;
  RecordCardDelegate* delegate_ = nullptr;
};

}  // namespace zelvora
