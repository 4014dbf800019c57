#pragma once

#include <QObject>
#include <QCoroTask>
#include <memory>

#include "domain/models/presence.h"
#include "presentation/gestion_presences/presence_day.h"

namespace zelvora {

class PresenceServices;

// The signed-in user's arrival and end of service, behind the top bar's
// attendance control. Today's record is read again from the store before each
// step and just before its save, so a check-in or check-out made meanwhile on
// another device or window is never overwritten with an older copy.
class CheckPresenceController : public QObject {
  Q_OBJECT

 public:
  // Without services, the controller makes its own at the first load.
  explicit CheckPresenceController(std::shared_ptr<PresenceServices> services = nullptr,
                                   QObject* parent = nullptr);
  ~CheckPresenceController() override;

  // Today's record as last loaded or saved.
  const Presence& presence() const { return presence_; }
  // The check state of that record now, for the signed-in user.
  CheckState checkState() const;

  // Loads today's record (created when missing).
  QCoro::Task<> init();
  // The pop-over's button: the arrival when today's stored record has no
  // check-in, else the end of service.
  QCoro::Task<> markPresence();
  // Records the arrival once a day; starts the position stream.
  QCoro::Task<> checkIn();
  // Records the end of service once a day with the day's and the month's
  // hours; stops the position stream.
  QCoro::Task<> checkOut();

 signals:
  void presenceChanged();

 private:
  // Held by each step, which may outlive the controller.
  std::shared_ptr<PresenceServices> sharedServices();

  std::shared_ptr<PresenceServices> services_;
  Presence presence_;
};

}  // namespace zelvora
