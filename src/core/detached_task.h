#pragma once

#include <qcoro/qcorotask.h>

#include <string>

namespace zelvora {

// Lets `task` run to its end with nobody awaiting it. An exception that it
// throws is written to the error log as one line, "<what> <type>: <text>",
// and dropped. A coroutine that uses an object must check that the object is
// still alive (QPointer) after every co_await.
void startDetached(QCoro::Task<> task, std::string what);

}  // namespace zelvora
