/*
 * Reads and writes products and services in one collection, and keeps the category counts and
 * stock figures that depend on them in step. The writing methods change records and mark them as
 * pending inside one transaction; all but giveBackSelections, which returns the ids to its caller,
 * then start detached pushes. Selecting units moves them from qteRestante to qteSelectionne, which
 * is why saving a form carries the stored counters over instead of trusting the form's copy.
 */
#include "domain/providers/equipement_repository_impl.h"

#include "core/error_text.h"
#include "core/log.h"
#include "domain/providers/category_repository_impl.h"

namespace zelvora {

QCoro::Task<std::vector<Equipement>> EquipementRepositoryImpl::findAllEquipements(Reading reading) {
  return listRecords(
      [](EquipementQuery q) { return q.equipementTypeEqualTo(EquipementType::PRODUIT); }, reading);
}

QCoro::Task<std::vector<Equipement>> EquipementRepositoryImpl::findAllServices() {
  return listRecords(
      [](EquipementQuery q) { return q.equipementTypeEqualTo(EquipementType::SERVICE); });
}

QCoro::Task<ListRows<Equipement>> EquipementRepositoryImpl::findEquipementRows() {
  return listRows(
      [](EquipementQuery q) { return q.equipementTypeEqualTo(EquipementType::PRODUIT); },
      {"updateAt", "categoryId"});
}

QCoro::Task<std::vector<Equipement>> EquipementRepositoryImpl::findAllServiceAndEquipement() {
  return listRecords();
}

QCoro::Task<std::vector<Equipement>> EquipementRepositoryImpl::findAllEquipementsByFourniseur(
    std::int64_t fourniseurId) {
  return listRecords([fourniseurId](EquipementQuery q) {
    return q.fourniseurIdEqualTo(fourniseurId).equipementTypeEqualTo(EquipementType::PRODUIT);
  });
}

QCoro::Task<std::vector<Equipement>> EquipementRepositoryImpl::findAllEquipementsWithDeleted() {
  // This local pointer keeps the database alive while the coroutine is suspended below; after that
  // point no member of the repository is read.
  const std::shared_ptr<objectdb::ObjectDb> db = database;
  co_await syncRecord(0);
  // Sets its own conditions on structure and type and none on deleteAt, so deleted products come
  // back too. The session must have a current structure here.
  co_return equipements(*db)
      .structureIdEqualTo(SessionState::shared()->currentStructure->id)
      .equipementTypeEqualTo(EquipementType::PRODUIT)
      .sortByUpdateAtDesc()
      .findAll();
}

// Stores all items in one transaction and changes the caller's objects in place. The returned ids
// are in the order of the items.
QCoro::Task<std::vector<std::int64_t>> EquipementRepositoryImpl::updateAllEquipement(
    std::vector<Equipement>& items) {
  const auto& account = SessionState::shared()->accountReference();
  auto collection = database->collection<Equipement>();
  std::vector<std::int64_t> ids = database->write([&](objectdb::WriteTxn& txn) {
    std::vector<std::int64_t> stored;
    stored.reserve(items.size());
    for (Equipement& item : items) {
      // A stored item keeps its creation date; a new one is created now.
      std::optional<Equipement> before;
      if (item.id) before = collection.get(txn, *item.id);
      item.createAt = before && before->createAt ? before->createAt : Clock::now();
      item.updateAt = Clock::now();
      if (!item.id) item.id = getId();
      item.apiObjetId = account;
      stored.push_back(collection.put(txn, item));
      // Marked in the transaction that stores the item, so a stored change does not lack its
      // pending mark.
      PendingChanges::mark(txn, Equipement::kClassName, stored.back());
    }
    return stored;
  });
  startDetached(syncAll(ids), "Equipement push");
  co_return ids;
}

namespace {

// A free coroutine with parameters taken by value: they live in its own frame, so the push keeps
// the synchroniser and the ids alive even if the repository is gone.
QCoro::Task<> pushMany(std::shared_ptr<SynchronisationSmartRepository> synchroniser,
                       std::vector<std::int64_t> ids) {
  co_await synchroniser->syncManyEquipementSchema(std::move(ids));
}

}  // namespace

QCoro::Task<> EquipementRepositoryImpl::syncAll(std::vector<std::int64_t> ids) {
  // Copied before the first co_await, so the member is not read after a suspension.
  const std::shared_ptr<SynchronisationSmartRepository> synchroniser = _synchronisationRepository;
  try {
    // Without a connection nothing starts here. The ids alone are not recorded by this method, so
    // callers must have marked the changes as pending when they wrote them.
    if (co_await connectivityProbe()->isConnected()) {
      startDetached(pushMany(synchroniser, std::move(ids)), "Equipement push");
    }
  } catch (const std::exception& e) {
    logError(errorText(e));
  }
}

namespace {

// The stored category of this id, when there is one not deleted.
std::optional<Category> liveCategory(objectdb::Collection<Category>& categories,
                                     objectdb::WriteTxn& txn, std::optional<std::int64_t> id) {
  if (!id) return std::nullopt;
  std::optional<Category> found = categories.get(txn, *id);
  if (found && found->deleteAt) return std::nullopt;
  return found;
}

// Stores the categories and starts their pushes.
void pushCategories(const std::vector<std::int64_t>& ids) {
  // The categories were written and marked by the caller's transaction; only their pushes start
  // here.
  if (ids.empty()) return;
  auto repository = sharedRepository<CategoryRepository, CategoryRepositoryImpl>();
  for (std::int64_t id : ids) startDetached(repository->sync(id), "Category push");
}

}  // namespace

// Stores a product and moves it between category counts in one transaction. The category that was
// left is taken from the stored record, not from the caller's object, which already holds the new
// choice. CategoryFull is thrown when the joined category has no room.
QCoro::Task<std::int64_t> EquipementRepositoryImpl::saveProduit(Equipement& product,
                                                              std::optional<StockOpened> opened) {
  const DateTime now = Clock::now();
  const auto& account = SessionState::shared()->accountReference();
  std::vector<std::int64_t> categoryIds;
  const std::int64_t id = database->write([&](objectdb::WriteTxn& txn) {
    // Emptied at the start of the body, so that running it again would not keep ids from an
    // earlier run.
    categoryIds.clear();
    auto products = database->collection<Equipement>();
    auto categories = database->collection<Category>();
    std::optional<Equipement> before;
    if (product.id) before = products.get(txn, *product.id);
    // A deleted product already left its category's count in deleteProduit, so it is treated as
    // new and counted in again.
    if (before && before->deleteAt) before.reset();
    const std::optional<std::int64_t> left = before ? before->categoryId : std::nullopt;
    const std::optional<std::int64_t> joined = product.categoryId;

    std::vector<Category> changed;
    if (joined != left) {
      if (std::optional<Category> in = liveCategory(categories, txn, joined)) {
        const std::int64_t count = in->qteItem.value_or(0);
        const std::int64_t capacity = in->maxItem.value_or(0);
        // A maxItem that is absent or 0 means no limit. With a maxItem of 5, a count of 4 becomes
        // 5 and a count of 5 is refused. The throw comes before the first put, so neither the
        // product nor a category has been written.
        if (capacity > 0 && count >= capacity) {
          throw CategoryFull(
              "Le nombre de produit pouvant etre associé à cette categorie est atteint.");
        }
        in->qteItem = count + 1;
        changed.push_back(std::move(*in));
      }
      if (std::optional<Category> out = liveCategory(categories, txn, left)) {
        // Held at 0, so an absent or too low count does not turn negative.
        out->qteItem = std::max<std::int64_t>(0, out->qteItem.value_or(0) - 1);
        changed.push_back(std::move(*out));
      }
    } else if (std::optional<Category> same = liveCategory(categories, txn, joined)) {
      // The category did not change: its count stays, but it is still stored with a new updateAt
      // and pushed with the product.
      changed.push_back(std::move(*same));
    }

    // An edit keeps the date the product was created, and the sale's counters
    // (the units in the sale being made, the sales and units sold), which the
    // point of sale and the checkout change, not the form.
    product.createAt = before && before->createAt ? before->createAt : now;
    if (before) {
      product.qteSelectionne = before->qteSelectionne;
      product.nbreVente = before->nbreVente;
      product.nbreArticleVendu = before->nbreArticleVendu;
      if (opened) {
        // The form's change, not its figures: what was sold or delivered
        // since it opened stays counted.
        const auto moved = [](std::optional<std::int64_t> stored, std::optional<std::int64_t> typed,
                              std::optional<std::int64_t> from) {
          // If the form opened at 10 and 15 was typed while sales took the stored figure to 7, the
          // result is 7 + (15 - 10) = 12. If 0 was typed, 7 - 10 gives -3, held at 0. Without
          // `opened`, the typed figures are stored as they are.
          return std::max<std::int64_t>(
              0, stored.value_or(0) + (typed.value_or(0) - from.value_or(0)));
        };
        product.qteInitial = moved(before->qteInitial, product.qteInitial, opened->qteInitial);
        product.qteRestante = moved(before->qteRestante, product.qteRestante, opened->qteRestante);
      }
    }
    product.updateAt = now;
    if (!product.id) product.id = getId();
    product.apiObjetId = account;
    const std::int64_t stored = products.put(txn, product);
    PendingChanges::mark(txn, Equipement::kClassName, stored);
    for (Category& category : changed) {
      category.updateAt = now;
      categoryIds.push_back(categories.put(txn, category));
      PendingChanges::mark(txn, Category::kClassName, categoryIds.back());
    }
    return stored;
  });
  startDetached(syncRecord(id), "Equipement push");
  pushCategories(categoryIds);
  co_return id;
}

// Keeps the record and sets deleteAt on it. The category is the stored one, and deleting a second
// time leaves its count alone.
QCoro::Task<bool> EquipementRepositoryImpl::deleteProduit(Equipement& product) {
  const DateTime now = Clock::now();
  std::vector<std::int64_t> categoryIds;
  const std::int64_t id = database->write([&](objectdb::WriteTxn& txn) {
    categoryIds.clear();
    auto products = database->collection<Equipement>();
    auto categories = database->collection<Category>();
    std::optional<Equipement> before;
    if (product.id) before = products.get(txn, *product.id);
    // Counted only while it was stored and not deleted yet.
    if (before && !before->deleteAt) {
      if (std::optional<Category> out = liveCategory(categories, txn, before->categoryId)) {
        out->qteItem = std::max<std::int64_t>(0, out->qteItem.value_or(0) - 1);
        out->updateAt = now;
        categoryIds.push_back(categories.put(txn, *out));
        PendingChanges::mark(txn, Category::kClassName, categoryIds.back());
      }
    }
    product.deleteAt = now;
    product.updateAt = now;
    const std::int64_t stored = products.put(txn, product);
    PendingChanges::mark(txn, Equipement::kClassName, stored);
    return stored;
  });
  startDetached(syncRecord(id), "Equipement push");
  pushCategories(categoryIds);
  co_return product.id == id;
}

// Moves `delta` units into the selection, or back out when it is negative. With 5 units left, a
// delta of 2 leaves 3 and selects 2; a delta of -2 then restores both. Gives nullopt, with nothing
// written, when the item is missing or deleted or the move is refused.
QCoro::Task<std::optional<Equipement>> EquipementRepositoryImpl::addToSelection(
    std::int64_t id, std::int64_t delta, std::optional<std::string> reference) {
  const DateTime now = Clock::now();
  std::optional<Equipement> changed =
      database->write([&](objectdb::WriteTxn& txn) -> std::optional<Equipement> {
      auto items = database->collection<Equipement>();
      std::optional<Equipement> item = items.get(txn, id);
      if (!item || item->deleteAt) return std::nullopt;
      const std::int64_t selected = item->qteSelectionne.value_or(0) + delta;
      const bool product = item->equipementType == EquipementType::PRODUIT;
      const std::int64_t left = item->qteRestante.value_or(0) - delta;
      // Stock limits only the adding of products. Giving units back is accepted even while the
      // stock is below zero: -3 left with a delta of -1 becomes -2.
      if (selected < 0 || (product && delta > 0 && left < 0)) return std::nullopt;
      item->qteSelectionne = selected;
      if (product) item->qteRestante = left;
      if (reference) item->codeNPIU = std::move(*reference);
      item->updateAt = now;
      items.put(txn, *item);
      PendingChanges::mark(txn, Equipement::kClassName, id);
      return item;
      });
  if (changed) startDetached(syncRecord(id), "Equipement push");
  co_return changed;
}

// Undoes the open selections: a product with 3 left and 2 selected returns to 5 and 0. No push is
// started, so the caller gets the ids of the changed items.
std::vector<std::int64_t> EquipementRepositoryImpl::giveBackSelections() {
  const DateTime now = Clock::now();
  return database->write([&](objectdb::WriteTxn& txn) {
    auto items = database->collection<Equipement>();
    std::vector<std::int64_t> ids;
    // Collected in full before the loop, because the writes below take items out of what this
    // filter matches.
    const auto selected = items.query()
                              .filter(objectdb::Filter::greaterThan("qteSelectionne", 0))
                              .findAll(txn);
    for (Equipement item : selected) {
      // As addToSelection took them: a product's stock, and no other's.
      if (item.equipementType == EquipementType::PRODUIT) {
        item.qteRestante = item.qteRestante.value_or(0) + item.qteSelectionne.value_or(0);
      }
      item.qteSelectionne = 0;
      item.updateAt = now;
      ids.push_back(items.put(txn, item));
      PendingChanges::mark(txn, Equipement::kClassName, ids.back());
    }
    return ids;
  });
}

}  // namespace zelvora
