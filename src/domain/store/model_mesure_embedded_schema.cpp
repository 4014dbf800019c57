#include "domain/store/model_mesure_embedded_schema.h"

namespace zelvora {

const objectdb::EmbeddedSchema& ModelMesureEmbeddedSchema() {
  static const objectdb::EmbeddedSchema schema = store::embeddedSchema<ModelMesureEmbedded>();
  return schema;
}

}  // namespace zelvora
