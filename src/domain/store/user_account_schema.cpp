/*
 * Defines the codecs of accounts and their embedded snapshots, and builds each schema once, on
 * first call.
 */
#include "domain/store/user_account_schema.h"

#include "domain/store/indexes.h"
#include "domain/store/record_codec.h"

namespace zelvora {

ZELVORA_COLLECTION_CODEC_DEFINITIONS(UserAccount, userAccount)
ZELVORA_EMBEDDED_CODEC_DEFINITIONS(UserAccountEmbedded, userAccountEmbedded)

const objectdb::CollectionSchema& UserAccountSchema() {
  // The hash index on phone serves whole-text equality. Its caseSensitive setting agrees with the
  // case-sensitive filter in phoneEqualTo, so "A@b" and "a@b" are different keys under the unique
  // rule.
  static const objectdb::CollectionSchema schema = store::collectionSchema<UserAccount>({
      objectdb::IndexSchema{.name = std::string(kUserAccountPhoneIndex),
                            .property = "phone",
                            .type = objectdb::IndexType::Hash,
                            .unique = true,
                            .caseSensitive = true,
                            .replace = false},
      store::structureIdIndex(),
  });
  return schema;
}

const objectdb::EmbeddedSchema& UserAccountEmbeddedSchema() {
  static const objectdb::EmbeddedSchema schema = store::embeddedSchema<UserAccountEmbedded>();
  return schema;
}

}  // namespace zelvora
