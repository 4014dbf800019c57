// What documents and spreadsheets are built from, checked with the
// tools a reader would use: pdfinfo and pdftotext, zbarimg, openpyxl.
#include <cairo.h>
#include <gtest/gtest.h>

#include <QAudioFormat>
#include <QByteArray>
#include <QChart>
#include <QGeoCoordinate>
#include <QLineSeries>
#include <QPdfDocument>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "output/code128.h"
#include "output/pdf_pages.h"
#include "output/print_server.h"
#include "output/svg_picture.h"
#include "output/text_block.h"
#include "output/xlsx_sheet.h"
#include "support/run_program.h"

#ifndef ZELVORA_PYTHON3
// The fallback when the build names no interpreter; the one used must have openpyxl installed, or
// the read-back script stops at its import.
#define ZELVORA_PYTHON3 "/usr/bin/python3"
#endif

namespace zelvora::output {
namespace {

// The tests hand their output to a reader that shares no code with the writer. Files go into a
// temporary directory made anew for each test and removed with it, so fixed names cannot clash.
class OutputLibraryTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString path(const char* name) { return dir.filePath(name); }
};

TEST_F(OutputLibraryTest, PdfPagesKeepFractionalSizesAndPangoText) {
  // 72 mm is 72 / 25.4 * 72 = 204.094 points, the fraction that pdfinfo must report below.
  const double ticket = PdfPages::pointsFromMillimetres(72);
  PdfPages pdf(ticket, 400);
  cairo_set_source_rgb(pdf.context(), 0, 0, 0);
  const double height =
      drawText(pdf.context(), TextBlock{"Reçu n° 12 — Quincaillerie Élan", "DejaVu Sans 9", ticket - 20}, 10, 10);
  EXPECT_GT(height, 9);
  // Each page has its own size, so the second must not take over the ticket's.
  pdf.newPage(595.28, 841.89);
  drawText(pdf.context(), TextBlock{"Devis/ Facture"}, 40, 40);
  const std::string bytes = pdf.finish();
  ASSERT_EQ(bytes.substr(0, 5), "%PDF-");

  QFile file(path("doc.pdf"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  file.close();
  // The page range makes pdfinfo print one size line per page; without it there is a single "Page
  // size:" line and the patterns below find nothing.
  const QString info = test::runProgram("pdfinfo", {"-f", "1", "-l", "2", file.fileName()});
  for (const char* line : {R"(Pages:\s+2\n)", R"(Page\s+1 size:\s+204.094 x 400 pts)",
                           R"(Page\s+2 size:\s+595.28 x 841.89 pts)"}) {
    EXPECT_TRUE(info.contains(QRegularExpression(line))) << line << "\n" << info.toStdString();
  }
  const QString text = test::runProgram("pdftotext", {file.fileName(), "-"});
  EXPECT_TRUE(text.contains("Reçu n° 12")) << text.toStdString();
  EXPECT_TRUE(text.contains("Devis/ Facture")) << text.toStdString();
}

TEST_F(OutputLibraryTest, Code128DecodesBack) {
  // Mixed letters and digits, an odd count of digits, and a single character.
  for (const char* data : {"ZV-0042abc", "6001234567890", "a"}) {
    const std::vector<bool> modules = code128Modules(data);
    ASSERT_FALSE(modules.empty()) << data;
    EXPECT_TRUE(modules.front()) << "starts with a bar";
    const int scale = 3;
    const int quiet = 40;
    // The modules start with a bar, so the blank margin must be added here: 40 pixels are 13
    // modules of 3, above the 10 that readers expect. A symbol of 46 modules gives 46 * 3 + 80 =
    // 218 pixels.
    const int width = static_cast<int>(modules.size()) * scale + 2 * quiet;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, 80);
    cairo_t* cr = cairo_create(surface);
    // A new RGB24 surface is black; without white paint the bars would not show.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    drawBars(cr, modules, quiet, 10, scale, 60);
    const QString png = path("code.png");
    cairo_surface_write_to_png(surface, png.toUtf8().constData());
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    EXPECT_EQ(test::runProgram("zbarimg", {"--raw", "-q", png}).trimmed(), QString(data));
  }
}

TEST_F(OutputLibraryTest, SvgDrawingKeepsEightDigitColours) {
  // The surface starts transparent, so the alpha read at the centre comes from the drawing alone.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 20);
  cairo_t* cr = cairo_create(surface);
  const char* svg =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
      R"(<rect width="10" height="10" fill="#ff000080"/></svg>)";
  EXPECT_TRUE(drawSvg(cr, svg, 0, 0, 20, 20));
  EXPECT_FALSE(drawSvg(cr, "not a drawing", 0, 0, 20, 20));
  // Cairo may hold back drawing; the flush must come before the pixels are read directly.
  cairo_surface_flush(surface);
  const auto* pixel = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(surface));
  // The stride is in bytes and the pixels are 4 bytes wide: with a stride of 80, 10 * 80 / 4 + 10
  // = 210, row 10, column 10.
  const std::uint32_t centre = pixel[10 * cairo_image_surface_get_stride(surface) / 4 + 10];
  EXPECT_NEAR(static_cast<int>(centre >> 24), 128, 2) << std::hex << centre;  // half opaque
  // ARGB32 stores colours multiplied by alpha: 255 * 128 / 255 = 128, not 255.
  EXPECT_NEAR(static_cast<int>((centre >> 16) & 0xFF), 128, 2) << "premultiplied red";
  EXPECT_EQ(centre & 0xFFFF, 0u) << "no green, no blue";
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

TEST_F(OutputLibraryTest, XlsxSheetReadsBack) {
  const QString file = path("list.xlsx");
  ASSERT_TRUE(writeXlsxSheet(file.toStdString(), "Produits",
                             {{std::string("Nom"), std::string("Prix")},
                              {std::string("Écrou"), 12.5},
                              {std::monostate{}, 1e6}}));
  const QString script =
      "import openpyxl,sys\n"
      "s=openpyxl.load_workbook(sys.argv[1]).active\n"
      "print(s.title)\n"
      "for r in s.iter_rows(values_only=True): print(repr(r))\n";
  const QString out = test::runProgram(ZELVORA_PYTHON3, {"-c", script, file});
  // repr shows the types too: texts are quoted, numbers are not, and the monostate cell comes back
  // as None.
  EXPECT_EQ(out, "Produits\n('Nom', 'Prix')\n('Écrou', 12.5)\n(None, 1000000)\n");
  // The folder "missing" does not exist, and the writer must report that instead of creating it.
  EXPECT_FALSE(writeXlsxSheet(dir.filePath("missing/list.xlsx").toStdString(), "x", {}));
}

TEST_F(OutputLibraryTest, PrintServerComesFromTheEnvironment) {
  qputenv("CUPS_SERVER", "127.0.0.1:6310");
  const PrintServer server = printServer();
  EXPECT_EQ(server.host, "127.0.0.1");
  EXPECT_EQ(server.port, 6310);
}

// The Qt modules the screens will use link: the preview reads a PDF made here;
// a chart, a coordinate, an audio format.
TEST_F(OutputLibraryTest, QtModulesOfTheScreensLink) {
  // Nothing is drawn, yet the finished document must still count one page.
  output::PdfPages pdf(output::PdfPages::pointsFromMillimetres(72), 300);
  const std::string bytes = pdf.finish();
  QFile file(path("ticket.pdf"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  file.close();
  QPdfDocument document;
  ASSERT_EQ(document.load(file.fileName()), QPdfDocument::Error::None);
  EXPECT_EQ(document.pageCount(), 1);
  EXPECT_NEAR(document.pagePointSize(0).width(), 204.09, 0.01);

  QChart chart;
  // The chart owns the series, so nothing is deleted here.
  auto* series = new QLineSeries(&chart);
  series->append(0, 1);
  chart.addSeries(series);
  EXPECT_EQ(chart.series().size(), 1);

  // In metres: 0.18° of latitude is about 20 km and 1.82° of longitude about 202 km, together some
  // 203 km.
  EXPECT_NEAR(QGeoCoordinate(4.05, 9.7).distanceTo(QGeoCoordinate(3.87, 11.52)), 203'000, 3'000);

  QAudioFormat format;
  format.setSampleRate(8000);
  format.setChannelCount(1);
  format.setSampleFormat(QAudioFormat::Int16);
  // The duration is in microseconds: one second of 8000 samples, one channel, 2 bytes each.
  EXPECT_EQ(format.bytesForDuration(1'000'000), 16'000);
}

}  // namespace
}  // namespace zelvora::output
