/*
 * Keeps the camera scanner slot in a function-local static, empty until filled.
 */
#include "presentation/gestion_equipements/product_code_scanner.h"

namespace zelvora {

ProductCodeScanner& productCodeScanner() {
  static ProductCodeScanner slot;
  return slot;
}

}  // namespace zelvora
