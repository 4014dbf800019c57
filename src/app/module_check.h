#pragma once

#include <QObject>

class QEvent;

namespace zelvora {

// `zelvora --check-modules`: once the first frame is painted, writes each shared library the
// process maps ("mapped <file>"), then opens a document preview, a chart, a camera page, an
// export, the device's position and a GET of the backend's "/api/contactUs/", each through its
// module, writes how each went ("check <what> ok|failed ..."), the modules loaded and the
// libraries mapped since ("mapped-after <file>"), and quits: status 0 when every check passed.
class ModuleCheck : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool started_ = false;
};

}  // namespace zelvora
