#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QListView;
class QStackedWidget;

namespace zelvora {

class NetworkImage;
class PresenceController;

// The attendance page of one collaborator: on the left (on top on phones) the
// analysis of today's record, the distance and the hours; on the right (below
// on phones) the history of the daily records.
class GestionPresenceScreen : public QWidget {
  Q_OBJECT

 public:
  explicit GestionPresenceScreen(PresenceController* controller, QWidget* parent = nullptr);

  PresenceController* controller() const { return controller_; }
  // The shown texts by object name ("name", "identity", "date", "checkInAdresse",
  // "checkInTime", "checkOutAdresse", "checkOutTime", "distance", "monthHours", "dayHours").
  QString textOf(const QString& objectName) const;
  QListView* historyView() const { return history_; }
  QWidget* mapTile() const { return mapTile_; }
  // The no-data view shows in place of an empty history.
  bool showsNoData() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildAnalysis();
  QWidget* buildHistory(bool phone);
  void showValues();

  QPointer<PresenceController> controller_;
  NetworkImage* avatar_ = nullptr;
  QWidget* avatarBox_ = nullptr;
  QListView* history_ = nullptr;
  QStackedWidget* historyStack_ = nullptr;
  QWidget* mapTile_ = nullptr;
};

}  // namespace zelvora
