#pragma once

#include <QWidget>
#include <functional>

namespace zelvora {

// What later features put into the frames' top bar: the accounting exports
// around the cloud icon and the attendance check around the checklist icon.
// Each factory wraps the icon it is given (taken over) in its own control;
// while a factory is not set the frame shows the plain icon.
class FrameSlots {
 public:
  using Wrapper = std::function<QWidget*(QWidget* icon)>;

  static FrameSlots& instance();

  void setExportDataWidget(Wrapper wrapper) { exportData_ = std::move(wrapper); }
  void setCheckPresenceWidget(Wrapper wrapper) { checkPresence_ = std::move(wrapper); }

  QWidget* exportDataWidget(QWidget* icon) const { return exportData_ ? exportData_(icon) : icon; }
  QWidget* checkPresenceWidget(QWidget* icon) const {
    return checkPresence_ ? checkPresence_(icon) : icon;
  }

 private:
  Wrapper exportData_;
  Wrapper checkPresence_;
};

}  // namespace zelvora
