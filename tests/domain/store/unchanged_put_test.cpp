// A put leaves a record whose stored object it would write again byte for
// byte, and writes every other: the codec's comparison with the stored
// object against the bytes themselves, then through a real database.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "domain/store/client_schema.h"
#include "domain/store/goods_records.h"
#include "domain/store/goods_store_fixture.h"
#include "domain/store/structure_schema.h"
#include "domain/store/user_account_schema.h"

namespace zelvora {
namespace {

template <record::Record R>
using Variants = std::vector<std::pair<std::string, R>>;

// Copies of r, each with one stored value changed or taken away, down into
// embedded objects and the first element of object lists. Copies never touch
// r's shared objects: a changed one is a new object.
template <record::Record R>
void variantsInto(const R& r, int depth, const std::string& path, Variants<R>& out) {
  record::forEachField<R>([&](const auto& f) {
    if (!f.stored()) return;
    using Member = typename std::remove_cvref_t<decltype(f)>::Member;
    constexpr record::Kind kind = record::KindOf<Member>::kind;
    const Member& v = r.*(f.member);
    const std::string at = path + "." + std::string(f.name);
    auto with = [&](const char* what, Member value) {
      R copy = r;
      copy.*(f.member) = std::move(value);
      out.emplace_back(at + " " + what, std::move(copy));
    };
    if (!record::isEmpty(v)) with("null", Member{});
    if constexpr (kind == record::Kind::Integer) {
      with("+1", v.value_or(0) + 1);
    } else if constexpr (kind == record::Kind::Decimal) {
      with("+0.5", v.value_or(0) + 0.5);
      with("0", 0.0);
      with("-0", -0.0);
    } else if constexpr (kind == record::Kind::Boolean) {
      with("flipped", !v.value_or(false));
    } else if constexpr (kind == record::Kind::DateTime) {
      const std::int64_t us = v ? v->microsecondsSinceEpoch() : 0;
      const bool utc = v && v->isUtc();
      with("+1us", DateTime::fromMicrosecondsSinceEpoch(us + 1, utc));
      with("other zone", DateTime::fromMicrosecondsSinceEpoch(us, !utc));
    } else if constexpr (kind == record::Kind::Text) {
      with("longer", v.value_or("") + "x");
      with("empty", std::string());
    } else if constexpr (kind == record::Kind::Enumeration) {
      using E = typename record::KindOf<Member>::Value;
      with("next", enumValues<E>()[(v ? enumIndex(*v) + 1 : 0) % enumCount<E>()]);
    } else if constexpr (kind == record::Kind::TextList || kind == record::Kind::IntegerList) {
      using List = typename Member::element_type;
      List longer = v ? *v : List{};
      longer.push_back({});
      with("longer", std::make_shared<List>(longer));
      if (v && !v->empty()) {
        List changed = *v;
        changed.front() = changed.back();
        changed.back() = {};
        with("changed", std::make_shared<List>(changed));
      }
    } else if constexpr (kind == record::Kind::Object) {
      using E = typename record::KindOf<Member>::Element;
      if (v && depth == 0) {
        Variants<E> nested;
        variantsInto(*v, depth + 1, at, nested);
        for (auto& [name, e] : nested) {
          R copy = r;
          copy.*(f.member) = std::make_shared<E>(std::move(e));
          out.emplace_back(name, std::move(copy));
        }
      }
    } else {
      using E = typename record::KindOf<Member>::Element;
      using List = typename Member::element_type;
      if (v && !v->empty()) {
        with("shorter", std::make_shared<List>(v->begin(), v->end() - 1));
        if (depth == 0 && v->front()) {
          Variants<E> nested;
          variantsInto(*v->front(), depth + 1, at + "[0]", nested);
          for (auto& [name, e] : nested) {
            List list = *v;
            list.front() = std::make_shared<E>(std::move(e));
            R copy = r;
            copy.*(f.member) = std::make_shared<List>(std::move(list));
            out.emplace_back(name, std::move(copy));
          }
        }
      }
    }
  });
}

// For every variant of a filled record, both ways: the codec finds a record
// as stored exactly when serialising it gives the stored bytes.
template <record::Record R>
void comparesAsTheBytes(std::int64_t seed) {
  SCOPED_TRACE(R::kClassName);
  const test::Stored<R, true> s;
  const R original = test::filled<R>(seed);
  const auto bytes = s.write(original);
  auto storedAs = [&](const R& r, const std::vector<std::byte>& stored) {
    return test::Stored<R, true>::Codec::storedAs(r, objectdb::RecordReader::ownBytes(stored),
                                                  s.table, s.embedded);
  };
  EXPECT_TRUE(storedAs(test::filled<R>(seed), bytes));
  Variants<R> variants;
  variantsInto(original, 0, std::string(R::kClassName), variants);
  ASSERT_GT(variants.size(), 10u);
  for (const auto& [name, v] : variants) {
    SCOPED_TRACE(name);
    const auto other = s.write(v);
    EXPECT_EQ(storedAs(v, bytes), other == bytes);
    EXPECT_EQ(storedAs(original, other), other == bytes);
    EXPECT_TRUE(storedAs(v, other));
  }
  // Neighbours differ from each other in one value too (0 and -0, an instant
  // in another zone, a longer and an empty text...).
  for (std::size_t i = 1; i < variants.size(); ++i) {
    SCOPED_TRACE(variants[i - 1].first + " / " + variants[i].first);
    const auto& [a, b] = std::pair(s.write(variants[i - 1].second), s.write(variants[i].second));
    EXPECT_EQ(storedAs(variants[i].second, a), a == b);
  }
  // Another layout of the type: never taken for the same.
  auto shorter = bytes;
  test::putLe(shorter, 0, s.table.staticSize() - 1, 2);
  EXPECT_FALSE(storedAs(original, shorter));
}

TEST(UnchangedPutTest, TheComparisonAgreesWithTheBytesForEveryValue) {
  comparesAsTheBytes<Facture>(1);
  comparesAsTheBytes<Devis>(2);
  comparesAsTheBytes<Commande>(3);
  comparesAsTheBytes<Equipement>(4);
  comparesAsTheBytes<Tache>(5);
  comparesAsTheBytes<Depense>(6);
  comparesAsTheBytes<DocumentLiee>(7);
  comparesAsTheBytes<Mesure>(8);
  comparesAsTheBytes<Catalogue>(9);
  comparesAsTheBytes<Client>(10);
  comparesAsTheBytes<Structure>(11);
  comparesAsTheBytes<UserAccount>(12);
}

class UnchangedPutDbTest : public test::GoodsStoreTest {
 protected:
  void SetUp() override {
    GoodsStoreTest::SetUp();
    db_->addCommitListener([this](const objectdb::Changes& c) {
      for (std::int64_t id : c.idsOf("Facture")) reported_.push_back(id);
    });
  }
  std::vector<Facture> invoices(std::int64_t seed, int n) {
    std::vector<Facture> out;
    for (int i = 1; i <= n; ++i) {
      out.push_back(test::filled<Facture>(seed + i));
      out.back().id = i;
    }
    return out;
  }
  std::vector<std::int64_t> reported() {
    std::sort(reported_.begin(), reported_.end());
    return std::exchange(reported_, {});
  }
  std::string storedDiff(const Facture& f) {
    return test::storedDiff(f, *db_->collection<Facture>().get(*f.id));
  }

  std::vector<std::int64_t> reported_;
};

TEST_F(UnchangedPutDbTest, APullOfTheSameRecordsWritesOnlyTheChangedOnes) {
  auto coll = db_->collection<Facture>();
  coll.putAll(invoices(0, 5));
  ASSERT_EQ(reported().size(), 5u);

  // Built anew, as a pull builds them: nothing written, the ids given back.
  auto again = invoices(0, 5);
  EXPECT_EQ(coll.putAll(again), (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(reported(), std::vector<std::int64_t>{});

  // One line's quantity changed, one record new: those two only.
  again[2].equipements = std::make_shared<std::vector<std::shared_ptr<EquipementEmbedded>>>(
      *again[2].equipements);
  auto line = std::make_shared<EquipementEmbedded>(*again[2].equipements->back());
  line->qteSelectionne = line->qteSelectionne.value_or(0) + 1;
  again[2].equipements->back() = line;
  Facture added = test::filled<Facture>(40);
  added.id = 6;
  again.push_back(added);
  coll.putAll(again);
  EXPECT_EQ(reported(), (std::vector<std::int64_t>{3, 6}));
  EXPECT_EQ(storedDiff(again[2]), "");

  // The same id twice in one put: each written in turn, the last one stays,
  // though it equals what was stored before the put.
  Facture changed = again[0];
  changed.reference = "changed";
  std::vector<Facture> twice = {changed, again[0]};
  coll.putAll(twice);
  EXPECT_EQ(reported(), std::vector<std::int64_t>{1});
  EXPECT_EQ(storedDiff(again[0]), "");
  EXPECT_EQ(coll.count(), 6u);
}

}  // namespace
}  // namespace zelvora
