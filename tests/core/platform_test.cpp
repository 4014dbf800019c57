/*
 * Checks that platform names parse to a kind, with nullopt for an empty or unknown name, and that
 * a scoped override of the current kind ends with its block.
 */
#include "core/platform.h"

#include <gtest/gtest.h>

namespace zelvora {
namespace {

TEST(Platform, ParseAndOverride) {
  EXPECT_EQ(Platform::parse("desktop"), PlatformKind::desktop);
  EXPECT_EQ(Platform::parse("Phone"), PlatformKind::phone);
  EXPECT_EQ(Platform::parse(""), std::nullopt);
  EXPECT_EQ(Platform::parse("tablet"), std::nullopt);

  const PlatformKind before = Platform::kind();
  {
    ScopedPlatformKind phone(PlatformKind::phone);
    EXPECT_TRUE(Platform::isPhone());
    EXPECT_FALSE(Platform::isDesktop());
  }
  EXPECT_EQ(Platform::kind(), before);
}

}  // namespace
}  // namespace zelvora
