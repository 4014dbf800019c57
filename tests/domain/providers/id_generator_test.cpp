// Record ids: the elapsed-time formula, and no id given twice on one device.
#include "domain/providers/id_generator.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QSettings>
#include <set>
#include <stdexcept>

#include "core/clock.h"
#include "support/temp_dir.h"
#include "support/tz.h"

namespace zelvora {
namespace {

// Draws ids under a controlled clock and time zone and checks them against the
// elapsed-milliseconds formula and the ids already given. A generator keeps a mark, at or above
// the ids it has given, in an ini file. Building a second generator on the same file therefore
// plays a restart, and a new temporary folder plays a first start. The last test covers getRId(),
// which draws small numbers and uses no file here.
constexpr std::int64_t kDayMs = 86400000;

class IdGeneratorTest : public ::testing::Test {
 protected:
  // The path is the same throughout one test, so generators built on it one after another share
  // their mark.
  QString stateFile() const { return QString::fromStdString((dir.path() / "ids.ini").string()); }
  test::TempDir dir;
};

TEST_F(IdGeneratorTest, MillisecondsFromTheOriginInLocalTimeEitherWay) {
  for (const char* tz : {"UTC", "Europe/Paris", "Africa/Douala", "America/New_York"}) {
    SCOPED_TRACE(tz);
    test::ScopedTz zone(tz);
    // Built after the zone is set, because 17:52 local time is a different instant in each zone.
    const DateTime origin = DateTime::local(2023, 4, 16, 17, 52);
    {
      test::TempDir fresh;
      IdGenerator ids(QString::fromStdString((fresh.path() / "ids.ini").string()));
      ScopedClock clock(origin.addSeconds(86400));
      EXPECT_EQ(ids.next(), kDayMs);
    }
    {
      // A folder of its own again: with the mark of the block above, the generator would have to
      // go beyond the id it expects here.
      test::TempDir fresh;
      IdGenerator ids(QString::fromStdString((fresh.path() / "ids.ini").string()));
      // A day before the origin also gives 86400000: the distance counts without its sign.
      ScopedClock clock(origin.addSeconds(-86400));
      EXPECT_EQ(ids.next(), kDayMs);
    }
  }
}

TEST_F(IdGeneratorTest, ManyIdsInOneMillisecondAreDistinct) {
  test::ScopedTz zone("UTC");
  const DateTime now = DateTime::utc(2024, 5, 1, 8, 30, 0, 250, 999);
  ScopedClock clock(now);
  IdGenerator ids(stateFile());
  const std::int64_t first = ids.next();
  EXPECT_EQ(first, IdGenerator::elapsedSinceOrigin(now));
  std::int64_t last = first;
  for (int i = 0; i < 20000; ++i) {
    const std::int64_t id = ids.next();
    // The clock does not move, so each id must be exactly one above the last.
    ASSERT_EQ(id, last + 1);
    last = id;
  }
}

TEST_F(IdGeneratorTest, ClockOrTimeZoneMovedBackGivesNoIdAgain) {
  std::set<std::int64_t> given;
  // insert() reports false in second when the id is already in the set, which exposes a repeat
  // from any of the three blocks.
  const auto take = [&](IdGenerator& ids, int n) {
    for (int i = 0; i < n; ++i) EXPECT_TRUE(given.insert(ids.next()).second);
  };
  IdGenerator ids(stateFile());
  {
    test::ScopedTz zone("Asia/Dubai");  // UTC+4
    ScopedClock clock(DateTime::utc(2024, 5, 1, 8, 0));
    take(ids, 50);
  }
  {
    test::ScopedTz zone("Asia/Dubai");
    // The formula gives 3,600,000 less than before, so the ids have to go on from the last one
    // given.
    ScopedClock clock(DateTime::utc(2024, 5, 1, 7, 0));  // an hour back
    take(ids, 50);
  }
  {
    test::ScopedTz zone("UTC");  // the origin moves 4 hours later: the formula drops
    ScopedClock clock(DateTime::utc(2024, 5, 1, 8, 0));
    take(ids, 50);
  }
  EXPECT_EQ(given.size(), 150u);
  // Every id above the ones before it.
  std::int64_t previous = 0;
  for (std::int64_t id : given) {
    EXPECT_GT(id, previous);
    previous = id;
  }
}

TEST_F(IdGeneratorTest, KeepsItsMarkAcrossARestart) {
  test::ScopedTz zone("UTC");
  std::int64_t last = 0;
  {
    ScopedClock clock(DateTime::utc(2024, 5, 1, 8, 0));
    IdGenerator ids(stateFile());
    for (int i = 0; i < 3000; ++i) last = ids.next();  // past several marks
  }
  {
    ScopedClock clock(DateTime::utc(2024, 4, 30, 8, 0));  // a day back
    // Only the file links this generator to the one above.
    IdGenerator ids(stateFile());
    EXPECT_GT(ids.next(), last);
  }
  {
    // Once the clock is past the mark, ids follow the clock again.
    const DateTime later = DateTime::utc(2024, 6, 1, 8, 0);
    ScopedClock clock(later);
    IdGenerator ids(stateFile());
    EXPECT_EQ(ids.next(), IdGenerator::elapsedSinceOrigin(later));
  }
}

TEST_F(IdGeneratorTest, AMarkOutOfRangeIsIgnoredLikeAnUnreadableOne) {
  test::ScopedTz zone("UTC");
  const DateTime now = DateTime::utc(2024, 5, 1, 8, 0);
  const std::int64_t fromClock = IdGenerator::elapsedSinceOrigin(now);
  constexpr std::int64_t kTop = (std::int64_t{1} << 53) - 1;  // the highest id
  constexpr int kMany = 3;
  struct Case {
    const char* mark;
    std::int64_t first;
    int left;  // ids given before none is left (kMany: enough)
  };
  // A usable mark ahead of the clock gives mark + 1: 86400000000 is 1000 days in milliseconds,
  // while the clock is about 380 days from the origin, so the first id is 86400000001. A mark of 0
  // is behind the clock, and the clock decides.
  const Case cases[] = {
      {"9223372036854775807", fromClock, kMany},
      {"9223372036854775806", fromClock, kMany},
      {"9223372036854775808", fromClock, kMany},
      {"9007199254740993", fromClock, kMany},
      {"9007199254740992", fromClock, kMany},
      {"9007199254740991", fromClock, kMany},  // no id left above it
      {"9007199254740990", kTop, 1},
      {"9007199254740989", kTop - 1, 2},
      {"9007199254739991", kTop - 999, kMany},  // less room than a mark's step
      {"-9223372036854775808", fromClock, kMany},
      {"0", fromClock, kMany},
      {"abc", fromClock, kMany},
      {"86400000000", 86400000001, kMany},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mark);
    test::TempDir fresh;
    const QString file = QString::fromStdString((fresh.path() / "ids.ini").string());
    {
      // The block ends the life of settings, which writes the mark to disk before the generator
      // opens the file.
      QSettings settings(file, QSettings::IniFormat);
      settings.setValue("records/idMark", c.mark);
    }
    ScopedClock clock(now);
    IdGenerator ids(file);
    std::int64_t last = 0;
    for (int i = 0; i < c.left; ++i) {
      last = ids.next();
      EXPECT_EQ(last, c.first + i);
      EXPECT_LE(last, kTop);
    }
    // Once the highest id is given, next() throws instead of wrapping or repeating.
    if (c.left < kMany) {
      EXPECT_THROW(ids.next(), std::overflow_error);
    }
    // The mark kept never passes the highest id either, and the next start
    // begins above the ids given, or from the clock where no id is left.
    const qlonglong kept = QSettings(file, QSettings::IniFormat).value("records/idMark").toLongLong();
    // A mark below the last id would let a restart give that id again. With 9007199254740990 the
    // single id left is kTop, so the mark kept is kTop and the next generator starts from the
    // clock.
    EXPECT_GE(kept, last);
    EXPECT_LE(kept, kTop);
    IdGenerator again(file);
    EXPECT_EQ(again.next(), kept < kTop ? kept + 1 : fromClock);
  }
}

TEST_F(IdGeneratorTest, AClockPastTheHighestIdCountsOnFromTheIdsGiven) {
  test::ScopedTz zone("UTC");
  IdGenerator ids(stateFile());
  std::int64_t first = 0;
  {
    ScopedClock clock(DateTime::utc(2024, 5, 1, 8, 0));
    first = ids.next();
  }
  // The clock's own value is above kMaxId here and cannot be used as an id, so the generator
  // counts on by one.
  ScopedClock clock(DateTime::utc(300000, 1, 1, 0, 0));
  ASSERT_GT(IdGenerator::elapsedSinceOrigin(DateTime::utc(300000, 1, 1, 0, 0)),
            IdGenerator::kMaxId);
  EXPECT_EQ(ids.next(), first + 1);
  EXPECT_EQ(ids.next(), first + 2);
}

TEST_F(IdGeneratorTest, TheMarksFileAndFolderAreTheUsersAlone) {
  // The config folder does not exist yet; the generator has to create it, with access for its
  // owner alone.
  const std::filesystem::path file = dir.path() / "config" / "ids.ini";
  IdGenerator ids(QString::fromStdString(file.string()));
  ids.next();
  struct stat st {};
  ASSERT_EQ(::stat(file.parent_path().c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_GT(st.st_size, 0);  // the mark was written
}

TEST(GetRIdTest, FromOneToNinetyNine) {
  std::set<int> seen;
  // With 99 values drawn evenly, the chance that 5000 draws miss one is negligible.
  for (int i = 0; i < 5000; ++i) {
    const int id = getRId();
    ASSERT_GE(id, 1);
    ASSERT_LE(id, 99);
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 99u);
}

}  // namespace
}  // namespace zelvora
