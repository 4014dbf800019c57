#pragma once

#include <QWidget>
#include <functional>
#include <string>

namespace zelvora {

// Opens the device's camera scanner over `parent`; it calls `onCode` once,
// with the first code it reads, and closes itself.
using ProductCodeScanner =
    std::function<void(QWidget* parent, std::function<void(const std::string& code)> onCode)>;

// The process-wide slot of the camera scanner the product form uses; the
// point of sale's camera view fills it where the application is put
// together. Unset, the form's camera scans tell that no camera scanner is
// there.
ProductCodeScanner& productCodeScanner();

}  // namespace zelvora
