// A reply record's shape counts, for each type, exactly the static section a
// fresh database lays out for it, so a record is refused only when its stored
// form would truly pass the limit.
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
    EXPECT_EQ(key.element->storedSize, table->staticSize());
    EXPECT_GT(key.element->builtSize, key.element->storedSize);
    checkEmbedded(*key.element, tables, seen);
  }
}

template <class... R>
void checkCollections(objectdb::ObjectDb& db) {
  std::set<std::string> seen;
  const auto check = [&](const JsonShape& shape) {
    SCOPED_TRACE(std::string(shape.type));
    const objectdb::CollectionCore& core = db.collectionCore(shape.type);
    EXPECT_EQ(shape.storedSize, core.offsets().staticSize());
    checkEmbedded(shape, core.embeddedOffsets(), seen);
  };
  (check(store::recordShape<R>()), ...);
  EXPECT_GE(seen.size(), 8u);  // the embedded types met
}

TEST(RecordShapeTest, StoredSizesAreTheStaticSectionsOfAFreshDatabase) {
  test::TempDir dir;
  auto db = store::openLocalDatabase(dir.path());
  checkCollections<Catalogue, Category, Client, Commande, ContactUsConfig, Depense, Devis,
                   Equipement, Facture, Fourniseur, Mesure, Notes, NotificationMessage, Presence,
                   SiteConfig, Structure, Tache, UserAccount>(*db);
}

}  // namespace
}  // namespace zelvora
