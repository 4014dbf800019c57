#pragma once

#include <QString>

#include "core/config/error_toaster.h"
#include "presentation/core/custom_toast.h"

namespace zelvora {

// The main HTTP client's failures, shown as the red error toast.
class ToastErrorToaster final : public ErrorToaster {
 public:
  void errorToast(const std::string& message) override {
    CustomToast::errorToast(QString::fromStdString(message));
  }
};

}  // namespace zelvora
