#pragma once

#include <QCache>
#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QPainter;

namespace zelvora {

class WebSession;
class WebTransfer;

// The one store of pictures fetched by address: in memory (bounded by its
// bytes), on disk (one file per address, named by the address's hash) and
// from the network (http and https only). Nothing here blocks the caller:
// `cached` answers from memory alone, `request` reads the disk or fetches in
// the background and `done` tells when an address has come or given up.
// Pictures are decoded off the interface thread, cut down to `maxSide`.
class PictureStore : public QObject {
  Q_OBJECT

 public:
  struct Limits {
    qint64 maxDownload = 8 * 1024 * 1024;      // bytes of one picture
    int maxSide = 640;                         // longest side kept, in pixels
    qint64 memoryBytes = 96LL * 1024 * 1024;   // pictures kept in memory
    qint64 diskBytes = 256LL * 1024 * 1024;    // the folder, pruned at start
    int inFlight = 6;                          // fetches at once
    int waiting = 120;                         // queued fetches kept, newest first
    std::chrono::milliseconds timeout{20000};  // one fetch, without progress
    std::chrono::milliseconds retryAfter{60000};  // a failed address is not asked sooner
  };

  // `folder` holds the pictures on disk; empty keeps them in memory only.
  // Past `diskBytes`, the files written longest ago are removed at start.
  explicit PictureStore(QString folder, Limits limits, QObject* parent = nullptr);
  explicit PictureStore(QString folder, QObject* parent = nullptr)
      : PictureStore(std::move(folder), Limits{}, parent) {}
  ~PictureStore() override;

  // The application's store (the system's cache folder), or the one given
  // to useShared.
  static PictureStore& shared();
  // Makes `store` the shared one (tests and benchmarks); null goes back to
  // the application's own.
  static void useShared(PictureStore* store);

  // The picture of `address` when it is in memory; null otherwise.
  QPixmap cached(const QString& address) const;
  // Asks for `address` unless it is in memory or underway. False when it
  // cannot come (not a web address, or it failed a moment ago).
  bool request(const QString& address);
  // A picture to use for `address` without fetching it.
  void put(const QString& address, const QPixmap& picture);
  // Ends what is underway and refuses further requests (the application
  // is closing).
  void stop();
  // Fetches started on the network so far.
  int fetches() const { return fetches_; }

  // Pictures made for one place (cut, rounded, scaled), by the caller's key.
  QPixmap made(const QString& key) const;
  void keepMade(const QString& key, const QPixmap& picture);
  // Makes a picture for one place from the picture of an address; runs on a
  // worker thread.
  using Cut = std::function<QImage(const QImage&)>;
  // Asks for the picture of `address` made by `cut` and kept under `key`:
  // made on a worker as the picture comes, or from memory when it is there
  // already; `done` tells when it is kept. True when it is kept or underway;
  // false when the picture cannot come (see request).
  bool requestMade(const QString& address, const QString& key, Cut cut);

 signals:
  // `address` came (`ok`) or will not come for now.
  void done(const QString& address, bool ok);

 private:
  struct Made {
    QString key;
    QImage picture;
  };
  // The picture `image` made for each place asked for (on a worker).
  static QList<Made> cutsOf(const QImage& image, const QHash<QString, Cut>& cuts);
  void readDisk(const QString& address);
  void enqueue(const QString& address);
  void pump();
  void fetch(const QString& address);
  void decode(const QString& address, const QByteArray& bytes);
  void arrived(const QString& address, const QImage& image, const QList<Made>& made);
  void fail(const QString& address, bool forAWhile);
  void forget(const QString& address);
  void cutLater(const QString& address, const QString& key, Cut cut, QImage source);
  // Runs `job` on a worker: the jobs of one turn of the event loop go
  // together, so a page of cards wakes a worker once, not once a picture.
  void schedule(std::function<void()> job);
  void runScheduled();
  QString fileOf(const QString& address) const;

  QString folder_;
  Limits limits_;
  QCache<QString, QPixmap> memory_;
  QCache<QString, QPixmap> made_;
  QSet<QString> underway_;
  std::deque<QString> queue_;  // newest first
  QHash<QString, qint64> failedAt_;
  QElapsedTimer clock_;
  std::map<QString, std::unique_ptr<WebTransfer>> replies_;
  std::unique_ptr<WebSession> network_;  // made by the first fetch
  QHash<QString, QHash<QString, Cut>> wishes_;  // cuts asked per address, by key
  QSet<QString> cutting_;                       // keys being cut
  std::vector<std::function<void()>> scheduled_;
  bool runPosted_ = false;
  QThreadPool workers_;
  int fetches_ = 0;
  bool stopped_ = false;
};

// One owner's view of the shared store: `picture` answers from memory and
// asks for what is missing; `arrived` runs when one of the addresses this
// owner asked for has come, so the owner repaints. Until then (or when it
// never comes) the picture is null and the owner paints its ground alone.
class PictureCache : public QObject {
  Q_OBJECT

 public:
  explicit PictureCache(std::function<void()> arrived, QObject* parent = nullptr);

  // The picture at `address`; null while it is being fetched or when it
  // cannot be.
  QPixmap picture(const QString& address);
  // A picture to use for `address` without fetching it.
  void put(const QString& address, const QPixmap& picture);

  // Draws `picture` over `ground` inside `box`, covering it, with rounded
  // corners of `radius` (square for 0).
  static void paintCovering(QPainter& p, const QRectF& box, const QPixmap& picture,
                            const QColor& ground, qreal radius);

 private:
  std::function<void()> arrived_;
  QSet<QString> asked_;
};

}  // namespace zelvora
