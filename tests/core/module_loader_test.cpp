// The module loader: a linked module is used as it is, once; a missing one fails loudly.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/module_loader.h"

namespace zelvora {
namespace {

int linkedCalls = 0;
const int kLinkedInterface = 42;

const void* linkedTestModule() {
  ++linkedCalls;
  return &kLinkedInterface;
}

TEST(ModuleLoaderTest, LinkedModuleIsAskedOnceAndListed) {
  EXPECT_EQ(moduleInterface<int>("test_linked", &linkedTestModule), 42);
  EXPECT_EQ(&moduleInterface<int>("test_linked", &linkedTestModule), &kLinkedInterface);
  EXPECT_EQ(linkedCalls, 1);
  const std::vector<std::string> loaded = loadedModules();
  EXPECT_NE(std::find(loaded.begin(), loaded.end(), "test_linked"), loaded.end());
}

TEST(ModuleLoaderTest, MissingModuleThrowsWithItsName) {
  try {
    loadModule("no_such_module", nullptr);
    FAIL() << "no error";
  } catch (const ModuleUnavailable& error) {
    EXPECT_NE(std::string(error.what()).find("no_such_module"), std::string::npos);
  }
  // Not remembered as loaded: a later call tries again (and fails again).
  EXPECT_THROW(loadModule("no_such_module", nullptr), ModuleUnavailable);
  const std::vector<std::string> loaded = loadedModules();
  EXPECT_EQ(std::find(loaded.begin(), loaded.end(), "no_such_module"), loaded.end());
}

}  // namespace
}  // namespace zelvora
