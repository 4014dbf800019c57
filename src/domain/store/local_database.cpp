#include "domain/store/local_database.h"

#include "domain/store/catalogue_schema.h"
#include "domain/store/category_schema.h"
#include "domain/store/client_schema.h"
#include "domain/store/commande_schema.h"
#include "domain/store/contact_us_config_schema.h"
#include "domain/store/depense_schema.h"
#include "domain/store/devis_schema.h"
#include "domain/store/document_liee_schema.h"
#include "domain/store/equipement_schema.h"
#include "domain/store/facture_schema.h"
#include "domain/store/fourniseur_schema.h"
#include "domain/store/mesure_schema.h"
#include "domain/store/notes_schema.h"
#include "domain/store/notification_message_schema.h"
#include "domain/store/pending_change_schema.h"
#include "domain/store/presence_schema.h"
#include "domain/store/site_config_schema.h"
#include "domain/store/structure_schema.h"
#include "domain/store/tache_schema.h"
#include "domain/store/user_account_schema.h"

namespace zelvora::store {

std::vector<objectdb::CollectionSchema> localDatabaseSchemas() {
  return {CatalogueSchema(),  ClientSchema(),       NotificationMessageSchema(),
          TacheSchema(),      DepenseSchema(),      DevisSchema(),
          StructureSchema(),  UserAccountSchema(),  EquipementSchema(),
          FactureSchema(),    CommandeSchema(),     DocumentLieeSchema(),
          MesureSchema(),     FourniseurSchema(),   CategorySchema(),
          NotesSchema(),      PresenceSchema(),     ContactUsConfigSchema(),
          SiteConfigSchema(),
          // Local changes the backend has not accepted yet.
          PendingChangeSchema()};
}

std::unique_ptr<objectdb::ObjectDb> openLocalDatabase(const std::filesystem::path& directory) {
  objectdb::ObjectDb::Options options;
  options.directory = directory;
  options.name = "zelvora";
  options.maxSizeMiB = 10240;
  return objectdb::ObjectDb::open(options, localDatabaseSchemas());
}

}  // namespace zelvora::store
