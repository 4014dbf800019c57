#pragma once

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QString>

#include "presentation/gestion_taches/calendar/planning_calendar.h"

namespace zelvora::calendar {

// The round pictures of the timeline's resources, made once per picture and
// size. An asset path is drawn at once; an http(s) address comes through the
// shared picture store and `arrived` tells when it came. Until then, and for
// a picture that cannot be had, the resource's colour with its initial stands
// in.
class ResourceImages : public QObject {
  Q_OBJECT

 public:
  explicit ResourceImages(QObject* parent = nullptr);
  ~ResourceImages() override;

  QPixmap picture(const CalendarResource& resource, int size);

 signals:
  void arrived();

 private:
  QPixmap standIn(const CalendarResource& resource, int size);

  QHash<QString, QPixmap> made_;      // by picture and size
  QHash<QString, QPixmap> standIns_;  // by name, colour and size
  QSet<QString> missing_;             // asset paths with no asset
  QSet<QString> asked_;               // addresses asked of the picture store
};

}  // namespace zelvora::calendar
