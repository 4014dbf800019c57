/*
 * Builds the schema of ModelMesureEmbedded once, as an embedded type only, so it gets no
 * collection or index here.
 */
#include "domain/store/model_mesure_embedded_schema.h"

#include "domain/store/record_codec.h"

namespace zelvora {

ZELVORA_EMBEDDED_CODEC_DEFINITIONS(ModelMesureEmbedded, modelMesureEmbedded)

const objectdb::EmbeddedSchema& ModelMesureEmbeddedSchema() {
  static const objectdb::EmbeddedSchema schema = store::embeddedSchema<ModelMesureEmbedded>();
  return schema;
}

}  // namespace zelvora
