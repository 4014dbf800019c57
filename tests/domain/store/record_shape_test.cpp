// A reply record's shape counts, for each type, exactly the static section a
// fresh database lays out for it and its enumerations as the store writes
// them (at their longest names), so a record is refused only when its stored
// form could pass the limit.
#include "domain/store/record_shape.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "domain/models/catalogue.h"
#include "domain/models/category.h"
#include "domain/models/client.h"
#include "domain/models/commande.h"
#include "domain/models/contact_us_config.h"
#include "domain/models/depense.h"
#include "domain/models/devis.h"
#include "domain/models/equipement.h"
#include "domain/models/facture.h"
#include "domain/models/fourniseur.h"
#include "domain/models/mesure.h"
#include "domain/models/notes.h"
#include "domain/models/notification_message.h"
#include "domain/models/presence.h"
#include "domain/models/sale_rates.h"
#include "domain/models/site_config.h"
#include "domain/models/structure.h"
#include "domain/models/tache.h"
#include "domain/models/user_account.h"
#include "domain/store/local_database.h"
#include "support/temp_dir.h"

namespace zelvora {
namespace {

void checkEmbedded(const JsonShape& shape, const objectdb::EmbeddedOffsets& tables,
                   std::set<std::string>& seen) {
  for (const JsonShape::Key& key : shape.keys) {
    if (!key.element || !seen.insert(std::string(key.element->type)).second) continue;
    SCOPED_TRACE(std::string(shape.type) + "." + std::string(key.name));
    const objectdb::OffsetsTable* table = tables.find(key.element->type);
    ASSERT_NE(table, nullptr);
    EXPECT_GE(key.element->storedSize, table->staticSize());
    EXPECT_GT(key.element->builtSize, key.element->storedSize);
    checkEmbedded(*key.element, tables, seen);
  }
}

// A record of R whose only values are its enumerations, each at its longest name.
template <class R>
R longestNames() {
  R r{};
  record::forEachField<R>([&](const auto& f) {
    using Member = typename std::remove_cvref_t<decltype(f)>::Member;
    if constexpr (record::KindOf<Member>::kind == record::Kind::Enumeration) {
      using E = typename record::KindOf<Member>::Value;
      for (const E value : enumValues<E>()) {
        if (!(r.*(f.member)) || enumName(value).size() > enumName(*(r.*(f.member))).size()) {
          r.*(f.member) = value;
        }
      }
    }
  });
  return r;
}

template <class... R>
void checkCollections(objectdb::ObjectDb& db) {
  std::set<std::string> seen;
  const auto check = [&]<class T>(const JsonShape& shape, T record) {
    SCOPED_TRACE(std::string(shape.type));
    objectdb::CollectionCore& core = db.collectionCore(shape.type);
    record.id = 1;
    db.collection<T>().put(record);
    const std::size_t length =
        db.read([&](const objectdb::Txn& txn) { return core.getBytes(txn, 1)->size(); });
    EXPECT_EQ(shape.storedSize, length);
    EXPECT_GE(shape.storedSize, core.offsets().staticSize());
    checkEmbedded(shape, core.embeddedOffsets(), seen);
  };
  (check(store::recordShape<R>(), longestNames<R>()), ...);
  EXPECT_GE(seen.size(), 8u);  // the embedded types met
}

TEST(RecordShapeTest, StoredSizesAreThoseOfRecordsHoldingOnlyTheirLongestEnumerations) {
  test::TempDir dir;
  auto db = store::openLocalDatabase(dir.path());
  checkCollections<Catalogue, Category, Client, Commande, ContactUsConfig, Depense, Devis,
                   Equipement, Facture, Fourniseur, Mesure, Notes, NotificationMessage, Presence,
                   SaleRates, SiteConfig, Structure, Tache, UserAccount>(*db);
}

}  // namespace
}  // namespace zelvora
