#pragma once

#include "domain/models/embedded/model_mesure_embedded.h"
#include "domain/store/codec_names.h"

namespace zelvora {

ZELVORA_EMBEDDED_CODEC_NAMES(ModelMesureEmbedded, modelMesureEmbedded)

// A measure model held in a structure's `modelMesures` list.
const objectdb::EmbeddedSchema& ModelMesureEmbeddedSchema();

}  // namespace zelvora
