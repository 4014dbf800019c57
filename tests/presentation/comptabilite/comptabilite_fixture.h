/*
 * Gives the accounting controller tests their database records, clock and controller. The record
 * helpers build a Facture, a Depense or a UserAccount and hand it to store(), which ties it to the
 * current structure and puts it in the database. A test then makes a controller and loads it, so
 * the records reach it through its services.
 */
#pragma once

// A signed-in manager over a real local database (offline, so nothing is
// pulled), a fixed clock in a fixed zone, and helpers that store records of
// the current structure.

#include "core/clock.h"
#include "domain/models/depense.h"
#include "domain/models/equipement.h"
#include "domain/models/facture.h"
#include "domain/models/presence.h"
#include "domain/models/tache.h"
#include "presentation/comptabilite/controllers/comptabilite_controller.h"
#include "presentation/main/menu_fixture.h"
#include "support/tz.h"

namespace zelvora::test {

class ComptabiliteFixture : public MenuFixture {
 protected:
  // Thursday 2 May 2024, 10:00 in Douala (UTC+1, no summer time).
  static DateTime now() { return DateTime::local(2024, 5, 2, 10, 0); }

  void SetUp() override {
    MenuFixture::SetUp();
    probe->setConnected(false);
  }

  std::shared_ptr<ComptabiliteController> makeController() {
    return std::make_shared<ComptabiliteController>(std::make_shared<ComptabiliteServices>(),
                                                    std::make_shared<UserAccountServices>(),
                                                    std::make_shared<PresenceServices>());
  }

  template <class R>
  R store(R record) {
    // Replaces whatever structure the record names, so a record of another structure must be put
    // in the collection directly.
    record.structureId = kStructureId;
    if (!record.updateAt) record.updateAt = record.createAt;
    db->collection<R>().put(record);
    // Returns the record as stored, so a test can change it and store it again under the same id.
    return record;
  }

  Facture facture(std::int64_t id, double total, double rest, FactureStatus status, DateTime at,
                  std::int64_t seller = kUserId) {
    return store(Facture{.id = id, .vendeurId = seller, .montantTotal = total,
                         .resteApayer = rest, .factureStatus = status, .createAt = at});
  }
  Depense depense(std::int64_t id, double somme, DemandeDepenseState state,
                  std::optional<DepenseType> type, DateTime at, std::int64_t by = kUserId) {
    return store(Depense{.id = id, .neededByAccountId = by, .depenseType = type,
                         .depenseState = state, .sommeDepense = somme, .createAt = at});
  }
  UserAccount user(std::int64_t id, const char* first) {
    // A higher id means an earlier creation: user 7 dates from 09:59:53, user 8 from 09:59:52.
    return store(UserAccount{.id = id, .apiObjetId = kAccount, .firstName = first,
                             .role = UserRole::EMPLOYER, .createAt = now().addSeconds(-id)});
  }

  // Must stay above the clock: members are built in order of declaration, and now() reads 10:00 in
  // the zone set at that moment.
  ScopedTz tz{"Africa/Douala"};
  ScopedClock clock{now()};
};

}  // namespace zelvora::test
