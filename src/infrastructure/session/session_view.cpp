/*
 * Gives callers the registered session, or one shared empty SessionValues when there is none,
 * sparing them a null check.
 */
#include "infrastructure/session/session_view.h"

#include "core/service_locator.h"
#include "infrastructure/session/session_values.h"

namespace zelvora {

const SessionView& SessionView::current() {
  static const SessionValues empty;
  if (auto registered = ServiceLocator::instance().find<SessionView>()) return *registered;
  return empty;
}

}  // namespace zelvora
