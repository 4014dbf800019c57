/*
 * Asks the service locator on each call and returns a non-owning pointer.
 */
#include "presentation/core/user_list_source.h"

#include "core/service_locator.h"

namespace zelvora {

UserListSource* UserListSource::current() {
  return ServiceLocator::instance().find<UserListSource>().get();
}

}  // namespace zelvora
