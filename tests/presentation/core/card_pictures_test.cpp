// Pictures on the cards, fetched from a loopback picture server through the
// shared picture store: the picture shows, the next start reads it from disk,
// and what cannot come (404, no picture, too big, too slow) leaves the
// coloured initial without holding back the rest of the list.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListView>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>

#include "core/list/record_rows.h"
#include "domain/models/fourniseur.h"
#include "presentation/core/color_for.h"
#include "presentation/core/components/fournisseur_card.h"
#include "presentation/core/components/picture_cache.h"
#include "presentation/core/network_image.h"
#include "support/png_bytes.h"
#include "support/run_task.h"
#include "support/temp_dir.h"
#include "support/test_backend.h"
#include "support/widget_test.h"

namespace zelvora {
namespace {

using test::pngOf;

// Serves pictures from a scripted local backend, shows them on a list of supplier cards and judges
// the result by the colour of one pixel in each photo. Each test opens a store over a temporary
// folder and shares it with the cards; opening it again over the same folder plays a restart, with
// memory lost and disk kept. Pictures arrive through the event loop, so the tests poll with
// waitUntil, which turns the loop in 10 ms steps up to 500 times, about five seconds, and then
// checks a last time.
bool waitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 500; ++i) {
    if (done()) return true;
    test::spinEventLoop(std::chrono::milliseconds(10));
  }
  return done();
}

class CardPicturesTest : public test::WidgetTest {
 protected:
  // The limits set in openStore() decide two of these answers: 200 KiB is over the 64 KiB allowed
  // for a download, and the reply that hangs runs into the 300 ms timeout.
  void SetUp() override {
    WidgetTest::SetUp();
    ASSERT_TRUE(backend.start());
    backend.script("/p/red.png", test::Answer::reply(200, pngOf({64, 64}, Qt::red), "image/png"));
    backend.script("/p/wide.png",
                   test::Answer::reply(200, pngOf({3000, 1500}, Qt::blue), "image/png"));
    backend.script("/p/missing.png", test::Answer::text(404, "absent"));
    backend.script("/p/text.png", test::Answer::reply(200, "pas une image", "image/png"));
    backend.script("/p/big.png",
                   test::Answer::reply(200, QByteArray(200 * 1024, 'x'), "image/png"));
    backend.script("/p/slow.png", test::Answer::hang());
    openStore();
  }

  // The view goes before the window that is its parent, which would otherwise delete it a second
  // time. The shared pointer is cleared before the store it points to is destroyed.
  void TearDown() override {
    view.reset();
    PictureStore::useShared(nullptr);
    store.reset();
    WidgetTest::TearDown();
  }

  // The store of a start of the application, on the same disk folder.
  void openStore() {
    // Same order as in the tear-down: no card and no shared pointer may still refer to the old
    // store when it is destroyed. The folder is left alone, so the new store finds the files of
    // the last one.
    view.reset();
    PictureStore::useShared(nullptr);
    store.reset();
    PictureStore::Limits limits;
    limits.maxDownload = 64 * 1024;
    limits.timeout = std::chrono::milliseconds(300);
    store = std::make_unique<PictureStore>(
        QString::fromStdString((folder.path() / "pictures").string()), limits);
    PictureStore::useShared(store.get());
  }

  QString address(const char* path) const {
    return QString::fromStdString(backend.baseUrl()) + QLatin1String(path);
  }

  // A list of supplier cards, one per picture path.
  void showCards(const std::vector<const char*>& paths) {
    view = std::make_unique<QListView>();
    view->setParent(window.get());
    view->resize(420, 500);
    model = makeRecordListModel<Fourniseur>(view.get());
    std::vector<Fourniseur> suppliers;
    std::int64_t id = 1;
    for (const char* path : paths) {
      // All the suppliers have the same name, so every card without a picture shows the same
      // ground colour.
      suppliers.push_back(
          Fourniseur{.id = id++, .nom = "Bois", .profileImage = address(path).toStdString()});
    }
    model->setRecords(std::move(suppliers));
    view->setModel(model);
    card = new FournisseurCard(false, view.get());
    card->installOn(view.get());
    view->show();
    // Lays the rows out at once, so that photoColor() can ask for the place of a photo.
    view->doItemsLayout();
    test::settle();
  }

  // The colour of card `row`'s photo below its initial.
  QColor photoColor(int row) {
    // The point lies 17 pixels below the centre, clear of the letter drawn there. The test
    // pictures are of one colour, so a single pixel tells the picture from the ground.
    const QRect photo = card->actionRect(view.get(), model->index(row, 0), QStringLiteral("photo"));
    return view->viewport()->grab().toImage().pixelColor(photo.center() + QPoint(0, 17));
  }

  static QColor ground() { return colorFor("Bois").toQColor(); }

  test::TestBackend backend;
  test::TempDir folder;
  std::unique_ptr<PictureStore> store;
  std::unique_ptr<QListView> view;
  // The model and the card are made for the current view and are not to be used after openStore()
  // has dropped it, until showCards() sets them again.
  RecordListModel* model = nullptr;
  FournisseurCard* card = nullptr;
};

TEST_F(CardPicturesTest, ThePictureShowsOnTheCardAndTheNextStartReadsItFromDisk) {
  showCards({"/p/red.png"});
  ASSERT_TRUE(waitUntil([&] { return photoColor(0) == QColor(Qt::red); }));
  // Painting again must not ask the server again, which the request count below shows.
  for (int i = 0; i < 3; ++i) view->viewport()->repaint();
  EXPECT_EQ(backend.requestsTo("/p/red.png").size(), 1u);

  openStore();
  showCards({"/p/red.png"});
  ASSERT_TRUE(waitUntil([&] { return photoColor(0) == QColor(Qt::red); }));
  // The new store counts from zero, so this covers the second start alone.
  EXPECT_EQ(store->fetches(), 0);
  EXPECT_EQ(backend.requestsTo("/p/red.png").size(), 1u) << "read from disk, not asked again";

  // Another kind of owner reads the same store.
  NetworkImage image(address("/p/red.png"), Qt::white, QSize(30, 30),
                     NetworkImage::Shape::rounded);
  // Checked without a turn of the event loop: the picture must be there as soon as the image is
  // built.
  EXPECT_TRUE(image.hasPicture());
}

TEST_F(CardPicturesTest, APictureThatCannotComeLeavesTheInitialAndIsNotAskedAgainAtOnce) {
  const std::vector<const char*> paths = {"/p/missing.png", "/p/text.png", "/p/big.png",
                                          "/p/slow.png"};
  int settled = 0;
  // Connected before the cards are shown, so that no early failure is missed.
  QObject::connect(store.get(), &PictureStore::done, [&](const QString&, bool ok) {
    EXPECT_FALSE(ok);
    ++settled;
  });
  showCards(paths);
  ASSERT_TRUE(waitUntil([&] { return settled == 4; })) << settled;
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(photoColor(row), ground()) << paths[static_cast<std::size_t>(row)];
  }
  // Leaves time for a repaint after the failures to send a second request, which would show in the
  // counts below.
  test::spinEventLoop(std::chrono::milliseconds(50));
  for (const char* path : paths) {
    EXPECT_EQ(backend.requestsTo(path).size(), 1u) << path;
  }
  EXPECT_EQ(settled, 4);
  // Nothing of them was kept on disk.
  EXPECT_TRUE(QDir(QString::fromStdString((folder.path() / "pictures").string()))
                  .entryList(QDir::Files)
                  .isEmpty());
}

TEST_F(CardPicturesTest, ASlowPictureDoesNotHoldBackTheOthers) {
  showCards({"/p/slow.png", "/p/red.png"});
  ASSERT_TRUE(waitUntil([&] { return photoColor(1) == QColor(Qt::red); }));
  // Holds whether the slow picture is still awaited or has already timed out.
  EXPECT_EQ(photoColor(0), ground());
  // An address with another scheme, or a bare asset path, is refused at once.
  EXPECT_FALSE(store->request(QStringLiteral("ftp://127.0.0.1/p.png")));
  EXPECT_FALSE(store->request(QStringLiteral("assets/p.png")));
}

TEST_F(CardPicturesTest, ALargePictureIsKeptCutDown) {
  showCards({"/p/wide.png"});
  ASSERT_TRUE(waitUntil([&] { return photoColor(0) == QColor(Qt::blue); }));
  const QPixmap kept = store->cached(address("/p/wide.png"));
  // The longer side is brought down to 640 and the shape kept: 1500 * 640 / 3000 = 320.
  EXPECT_EQ(kept.size(), QSize(640, 320));
}

TEST_F(CardPicturesTest, PicturesAreCutToTheirBoxesOnAWorkerAsTheyComeOrFromMemory) {
  QThread* const interface = QThread::currentThread();
  // Atomic, because the cut runs on worker threads while the test reads these from its own.
  std::atomic<int> cuts = 0;
  std::atomic<bool> offInterface = true;
  const auto cut = [&](const QImage& source) {
    ++cuts;
    if (QThread::currentThread() == interface) offInterface = false;
    return source.scaled(10, 10);
  };
  // Fetched from the loopback server: cut as it comes.
  const QString fetched = address("/p/red.png");
  ASSERT_TRUE(store->requestMade(fetched, QStringLiteral("fetched"), cut));
  ASSERT_TRUE(waitUntil([&] { return !store->made(QStringLiteral("fetched")).isNull(); }));
  // Already in memory: cut on a worker all the same, the first paint draws the initial.
  const QString kept = QStringLiteral("http://127.0.0.1:1/kept.png");
  QPixmap picture(40, 40);
  picture.fill(Qt::green);
  store->put(kept, picture);
  ASSERT_TRUE(store->requestMade(kept, QStringLiteral("kept"), cut));
  // No event loop turn lies between the request and this check, so the result cannot have been
  // handed over yet.
  EXPECT_TRUE(store->made(QStringLiteral("kept")).isNull());
  ASSERT_TRUE(waitUntil([&] { return !store->made(QStringLiteral("kept")).isNull(); }));
  EXPECT_EQ(store->made(QStringLiteral("kept")).size(), QSize(10, 10));
  // One cut for each of the two keys, none repeated.
  EXPECT_EQ(cuts, 2);
  EXPECT_TRUE(offInterface);
  // What cannot come is not waited for.
  EXPECT_FALSE(store->requestMade(QStringLiteral("assets/p.png"), QStringLiteral("no"), cut));
}

TEST(PictureStoreTest, TheFolderIsCutToItsSizeAtStartKeepingTheNewestFiles) {
  test::TempDir dir;
  const QString folder = QString::fromStdString((dir.path() / "pictures").string());
  QDir().mkpath(folder);
  const QDateTime now = QDateTime::currentDateTime();
  for (int i = 0; i < 4; ++i) {
    QFile file(folder + QStringLiteral("/f%1").arg(i));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1000, 'x'));
    // Written out before the time is set, since a later write on closing would make the file new
    // again.
    file.flush();
    file.setFileTime(now.addSecs(-100 * i), QFileDevice::FileModificationTime);
  }
  PictureStore::Limits limits;
  // Room for two files of 1000 bytes, as a third would make 3000. Each file is 100 seconds older
  // than the one before, so f0 and f1 stay.
  limits.diskBytes = 2500;
  {
    PictureStore store(folder, limits);
  }  // its work is done when it goes
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"f0", "f1"}));
}

}  // namespace
}  // namespace zelvora
