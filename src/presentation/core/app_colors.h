#pragma once

#include "presentation/core/color.h"

namespace zelvora {

// The fixed colours and the greys of the PDF documents.
struct AppColors {
  static constexpr Color primaryMain{0xFFFDFDFEu};
  static constexpr Color primary{0xFFFDFDFEu};
  static constexpr Color secondary{0xFFFDFDFEu};
  static constexpr Color secondaryMain{0xFFFDFDFEu};
  static constexpr Color bgColorCard{0xFFFDFDFEu};
  static constexpr Color userColor{0xFFFDFDFEu};
  static constexpr Color bgColor{0xFFF2F4F8u};

  // PDF forms of 0xFFFFFFFF, 0xFFF8F8FA, 0xFFEEEEF0, 0xFFE1E1E4, 0xFF868793
  // and 0xFF494C5D; there is no fifth grey.
  static constexpr PdfColor pdfGrey1{1.0, 1.0, 1.0, 1.0};
  static constexpr PdfColor pdfGrey2{0xF8 / 255.0, 0xF8 / 255.0, 0xFA / 255.0, 1.0};
  static constexpr PdfColor pdfGrey3{0xEE / 255.0, 0xEE / 255.0, 0xF0 / 255.0, 1.0};
  static constexpr PdfColor pdfGrey4{0xE1 / 255.0, 0xE1 / 255.0, 0xE4 / 255.0, 1.0};
  static constexpr PdfColor pdfGrey6{0x86 / 255.0, 0x87 / 255.0, 0x93 / 255.0, 1.0};
  static constexpr PdfColor pdfGrey7{0x49 / 255.0, 0x4C / 255.0, 0x5D / 255.0, 1.0};
};

}  // namespace zelvora
