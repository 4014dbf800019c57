// The presentation tests run over the application's page table, installed
// before any test as start-up installs it.

#include <gtest/gtest.h>

#include "app/feature_pages.h"

namespace zelvora {
namespace {

class FeaturePagesEnvironment : public testing::Environment {
 public:
  void SetUp() override { installFeaturePages(); }
};

[[maybe_unused]] testing::Environment* const kFeaturePages =
    testing::AddGlobalTestEnvironment(new FeaturePagesEnvironment);

}  // namespace
}  // namespace zelvora
