#pragma once

#include "core/config/http_interceptor.h"

namespace zelvora {

// The quiet client's interceptor: every request goes on, every reply and every failure reaches
// the caller unchanged; nothing is shown, written or retried.
class QuietHttpInterceptor final : public HttpInterceptor {};

}  // namespace zelvora
