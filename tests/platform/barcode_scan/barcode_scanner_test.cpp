/*
 * Reads drawn Code 128 pictures back to text, checks how a scanner turns a run of frames into
 * reported codes, and checks which scanner is created. The pictures go straight to the decoder or
 * through a scanner fed by hand, whose signals are collected in local variables. The service
 * locator is shared by the process, so the test that registers a source there removes it again.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "core/service_locator.h"
#include "platform/barcode_scan/barcode_scanner.h"
#include "platform/barcode_scan/image_feed_scanner.h"
#include "platform/barcode_scan/qt_camera_scanner.h"
#include "support/code128_image.h"

namespace zelvora::test {
namespace {

TEST(BarcodeReader, ReadsCode128DrawnByZint) {
  // Digits, letters, mixed cases and punctuation switch the code sets.
  for (const std::string text : {"6001234567890", "ABC-123", "Zelvora 42 / lot#7", "1"}) {
    SCOPED_TRACE(text);
    const std::vector<std::string> codes = decodeBarcodes(code128Image(text));
    // Stops here on an empty result, on which front() would be undefined.
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes.front(), text);
  }
  EXPECT_TRUE(decodeBarcodes(blankImage()).empty());
  EXPECT_TRUE(decodeBarcodes(QImage()).empty());
}

TEST(BarcodeScanner, ReportsACodeOnlyWhenItDiffersFromTheLastOne) {
  ImageFeedScanner scanner;
  QStringList codes;
  int frames = 0;
  QObject::connect(&scanner, &BarcodeScanner::codeScanned,
                   [&codes](const QString& code) { codes << code; });
  QObject::connect(&scanner, &BarcodeScanner::frameShown, [&frames](const QImage&) { ++frames; });
  scanner.feed(code128Image("A-1"));  // not started: nothing read
  EXPECT_EQ(frames, 0);
  scanner.start();
  // The same label held still, a blank picture between, another article,
  // then the first again.
  for (const QImage& picture : {code128Image("A-1"), code128Image("A-1"), blankImage(),
                                code128Image("A-1"), code128Image("B-2"), code128Image("A-1")}) {
    scanner.feed(picture);
  }
  // The second A-1 and the one after the blank equal the last code, so a blank picture does not
  // reset it. B-2 differs from A-1, and the final A-1 from B-2.
  EXPECT_EQ(codes, QStringList({"A-1", "B-2", "A-1"}));
  EXPECT_EQ(frames, 6);
  EXPECT_EQ(scanner.lastCode(), "A-1");
}

TEST(BarcodeScanner, RegisteredSourceReplacesTheCamera) {
  ImageFeedScanner* made = nullptr;
  ServiceLocator::instance().put<BarcodeScannerSource>(
      std::make_shared<BarcodeScannerSource>(BarcodeScannerSource{[&](QObject* parent) {
        made = new ImageFeedScanner(parent);
        return made;
      }}));
  QObject owner;
  BarcodeScanner* scanner = BarcodeScanner::create(&owner);
  EXPECT_EQ(scanner, made);
  EXPECT_EQ(scanner->parent(), &owner);
  // The factory captures the local variable made by reference, so it must not stay registered
  // after this test.
  ServiceLocator::instance().remove<BarcodeScannerSource>();
  // Without a camera on this machine the real scanner starts nothing.
  QtCameraScanner camera;
  camera.start();
  camera.stop();
  EXPECT_FALSE(camera.isActive());
}

}  // namespace
}  // namespace zelvora::test
