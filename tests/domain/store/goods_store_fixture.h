#pragma once

// A real database in a temporary directory, opened with every goods and
// documents collection.

#include <gtest/gtest.h>

#include <memory>

#include "domain/store/catalogue_schema.h"
#include "domain/store/commande_schema.h"
#include "domain/store/depense_schema.h"
#include "domain/store/devis_schema.h"
#include "domain/store/document_liee_schema.h"
#include "domain/store/equipement_schema.h"
#include "domain/store/facture_schema.h"
#include "domain/store/mesure_schema.h"
#include "domain/store/tache_schema.h"
#include "platform/objectdb/object_db.h"
#include "support/temp_dir.h"

namespace zelvora::test {

class GoodsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { open(); }

  void open() {
    objectdb::ObjectDb::Options o;
    o.directory = dir_.path();
    o.name = "zelvora";
    o.maxSizeMiB = 256;
    db_ = objectdb::ObjectDb::open(
        o, {EquipementSchema(), FactureSchema(), DevisSchema(), CommandeSchema(), MesureSchema(),
            DocumentLieeSchema(), DepenseSchema(), TacheSchema(), CatalogueSchema()});
  }

  // Stores r under its id (or a new one) and gives it back with that id.
  template <class R>
  R put(R r) {
    db_->collection<R>().put(r);
    return r;
  }

  test::TempDir dir_;
  std::unique_ptr<objectdb::ObjectDb> db_;
};

}  // namespace zelvora::test
