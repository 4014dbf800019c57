// The device's password hashes: only a salted hash is kept, it matches the
// exact password and nothing else, and an account without one never matches.
#include "domain/providers/password_hashes.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace zelvora {
namespace {

TEST(PasswordHashesTest, KeepsOnlyASaltedHashThatMatchesTheExactPassword) {
  test::TempDir dir;
  QSettings settings(QString::fromStdString((dir.path() / "prefs.ini").string()),
                     QSettings::IniFormat);
  PasswordHashes hashes(settings);
  const std::string password = "p+a&s#s%20 é=?";
  hashes.remember(42, password);
  hashes.remember(43, password);

  EXPECT_TRUE(hashes.matches(42, password));
  for (const char* wrong : {"p+a&s#s%20 é=", "P+a&s#s%20 é=?", "p a&s#s%20 é=?", ""}) {
    EXPECT_FALSE(hashes.matches(42, wrong)) << wrong;
  }
  EXPECT_FALSE(hashes.matches(7, password));  // no hash on this device

  settings.sync();
  const QString stored = settings.value("passwordHashes/42").toString();
  EXPECT_FALSE(stored.contains(QString::fromStdString(password)));
  EXPECT_NE(stored, settings.value("passwordHashes/43").toString());  // salted

  hashes.forget(42);
  EXPECT_FALSE(hashes.matches(42, password));
}

}  // namespace
}  // namespace zelvora
