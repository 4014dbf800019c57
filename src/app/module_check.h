#pragma once

#include <QObject>

class QEvent;

namespace zelvora {

// `zelvora --check-modules`: once the start is complete (after the first frame), writes each shared library the
// process maps ("mapped <file>"), then opens a document preview, a chart, a camera page, an
// export, the device's position and a GET of the backend's "/api/contactUs/", each through its
// module, writes how each went ("check <what> ok|failed ..."), the modules loaded and the
// libraries mapped since ("mapped-after <file>"), and quits: status 0 when every check passed.
class ModuleCheck : public QObject {
 public:
  // Once the start is complete (its first frame painted).
  void start();
};

}  // namespace zelvora
