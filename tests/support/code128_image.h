/*
 * Encodes text into bars and centres them on a plain canvas, or returns the canvas alone for the
 * no-code case.
 */
#pragma once

// A Code 128 picture drawn by zint, as a camera would see a label.

#include <QImage>
#include <QPainter>
#include <QString>
#include <zint.h>

#include <memory>
#include <string>

namespace zelvora::test {

inline QImage code128Image(const std::string& text, QSize canvas = {640, 360}) {
  std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
  symbol->symbology = BARCODE_CODE128;
  symbol->scale = 2;
  symbol->height = 40;
  symbol->whitespace_width = 10;
  // Results below ZINT_ERROR are success or warnings and go on; an error gives a null image.
  if (ZBarcode_Encode_and_Buffer(symbol.get(), reinterpret_cast<const unsigned char*>(text.data()),
                                 static_cast<int>(text.size()), 0) >= ZINT_ERROR) {
    return {};
  }
  // Wraps the symbol's own buffer without copying, so the symbol must outlive it. Rows are
  // unpadded: 101 pixels take 303 bytes, not the 304 of QImage's default alignment.
  const QImage bars(reinterpret_cast<const uchar*>(symbol->bitmap), symbol->bitmap_width,
                    symbol->bitmap_height, symbol->bitmap_width * 3, QImage::Format_RGB888);
  QImage picture(canvas, QImage::Format_RGB32);
  picture.fill(QColor(0xE8, 0xE6, 0xE0));
  QPainter p(&picture);
  // On a 640 wide canvas, bars over 620 shrink to 620, leaving 10 each side.
  const QImage scaled = bars.width() > canvas.width() - 20
                            ? bars.scaledToWidth(canvas.width() - 20, Qt::SmoothTransformation)
                            : bars.copy();
  p.drawImage((canvas.width() - scaled.width()) / 2, (canvas.height() - scaled.height()) / 2,
              scaled);
  return picture;
}

// A picture of an empty desk, with no code.
inline QImage blankImage(QSize canvas = {640, 360}) {
  QImage picture(canvas, QImage::Format_RGB32);
  picture.fill(QColor(0xE8, 0xE6, 0xE0));
  return picture;
}

}  // namespace zelvora::test
