/*
 * Turns web addresses into pixmaps, and into pictures cut for one place, without making the caller
 * wait. A request tries the disk file first, then a newest-first queue for the network; the bytes
 * are decoded and cut on a worker, and the result is posted back to the store's thread, which
 * keeps it and emits done. Members such as the caches, the queue and the wishes are touched on
 * that thread alone: jobs carry copies and answer through queued calls. An address stays in
 * underway_ until it arrives, fails or is dropped from the queue, so it is not loaded twice at
 * once.
 */
#include "presentation/core/components/picture_cache.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include "core/crash_stack.h"
#include "core/module_loader.h"
#include "core/network_module.h"

namespace zelvora {
namespace {

PictureStore* givenPictureStore = nullptr;

bool isPictureAddress(const QString& address) {
  const QUrl url(address);
  const QString scheme = url.scheme().toLower();
  return url.isValid() && !url.host().isEmpty() &&
         (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// The picture in `bytes`, its longest side cut down to `maxSide`; null when
// the bytes are no picture.
QImage decodePicture(const QByteArray& bytes, int maxSide) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(true);
  // The turn applied on reading may swap width and height; the limit is on the longest side, so it
  // holds either way.
  const QSize size = reader.size();
  if (size.isValid() && std::max(size.width(), size.height()) > maxSide) {
    // Scaling while reading can spare the memory of the full picture: 1280 by 960 under a limit of
    // 640 comes out as 640 by 480.
    reader.setScaledSize(size.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
  }
  QImage image = reader.read();
  // Catches pictures whose size could not be told before they were read.
  if (!image.isNull() && std::max(image.width(), image.height()) > maxSide) {
    image = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  return image;
}

// At 32 bits a pixel, 640 by 480 counts 640 * 480 * 4 = 1228800 bytes, which the caches charge as
// 1201 kilobytes.
qint64 bytesOf(const QPixmap& picture) {
  return std::max<qint64>(1, static_cast<qint64>(picture.width()) * picture.height() *
                                 std::max(1, picture.depth() / 8));
}

}  // namespace

PictureStore::PictureStore(QString folder, Limits limits, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), limits_(limits) {
  // Costs in kilobytes.
  memory_.setMaxCost(static_cast<int>(std::max<qint64>(1, limits_.memoryBytes / 1024)));
  // A quarter of the limit, on top of the first cache: 96 MB gives 98304 kilobytes there and 24576
  // here.
  made_.setMaxCost(static_cast<int>(std::max<qint64>(1, limits_.memoryBytes / 4096)));
  workers_.setMaxThreadCount(2);
  clock_.start();
  if (folder_.isEmpty()) return;
  QDir().mkpath(folder_);
  const QString where = folder_;
  const qint64 keep = limits_.diskBytes;
  workers_.start([where, keep] {
    useCrashStack();
    qint64 total = 0;
    const QFileInfoList files =
        QDir(where).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Time);
    for (const QFileInfo& file : files) {  // newest first
      total += file.size();
      // The sum never goes down, so once it passes the limit every older file goes too: with 256
      // MB kept and three files of 100 MB, the third is removed.
      if (total > keep) QFile::remove(file.absoluteFilePath());
    }
  });
}

// Running jobs post their results to this object, so it must outlast them.
PictureStore::~PictureStore() {
  replies_.clear();  // aborts what is underway
  // Work posted back after this is dropped with the object's events.
  workers_.waitForDone();
}

PictureStore& PictureStore::shared() {
  if (givenPictureStore) return *givenPictureStore;
  // Made on first use and never deleted; its results are delivered on the thread that made it.
  static PictureStore* own = [] {
    auto* store = new PictureStore(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                                   QStringLiteral("/pictures"));
    // No decoding may outlive the application (its picture plug-ins go with it).
    qAddPostRoutine([] { PictureStore::shared().stop(); });
    return store;
  }();
  return *own;
}

// The flag comes first and is not reset: from then on request starts nothing new and runScheduled
// drops a batch it had been posted for.
void PictureStore::stop() {
  stopped_ = true;
  queue_.clear();
  scheduled_.clear();
  wishes_.clear();
  cutting_.clear();
  replies_.clear();  // aborts what is underway
  // The manager's connection thread must end with the application, not run
  // on into the process's exit.
  network_.reset();
  // Drops the batches not yet started, so that the wait covers the running ones alone.
  workers_.clear();
  workers_.waitForDone();
}

void PictureStore::useShared(PictureStore* store) { givenPictureStore = store; }

QPixmap PictureStore::cached(const QString& address) const {
  if (const QPixmap* found = memory_.object(address)) return *found;
  return {};
}

QPixmap PictureStore::made(const QString& key) const {
  if (const QPixmap* found = made_.object(key)) return *found;
  return {};
}

void PictureStore::keepMade(const QString& key, const QPixmap& picture) {
  // The cache owns this copy, and deletes it at once if it costs more than the whole limit. The +
  // 1 keeps a picture of under a kilobyte from counting as free.
  made_.insert(key, new QPixmap(picture), static_cast<int>(bytesOf(picture) / 1024 + 1));
}

void PictureStore::put(const QString& address, const QPixmap& picture) {
  memory_.insert(address, new QPixmap(picture), static_cast<int>(bytesOf(picture) / 1024 + 1));
}

bool PictureStore::request(const QString& address) {
  if (memory_.contains(address) || underway_.contains(address)) return true;
  if (stopped_ || !isPictureAddress(address)) return false;
  if (auto failed = failedAt_.constFind(address); failed != failedAt_.constEnd()) {
    // With the default of 60000 ms, an address that failed at 10000 is refused at 40000 and tried
    // again from 70000 on.
    if (clock_.elapsed() - *failed < limits_.retryAfter.count()) return false;
    failedAt_.erase(failed);
  }
  underway_.insert(address);
  if (folder_.isEmpty()) {
    enqueue(address);
  } else {
    readDisk(address);
  }
  return true;
}

// The hash gives a name of 40 hexadecimal digits, whatever the length of the address or the
// characters in it.
QString PictureStore::fileOf(const QString& address) const {
  return folder_ + QLatin1Char('/') +
         QString::fromLatin1(
             QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha1).toHex());
}

QList<PictureStore::Made> PictureStore::cutsOf(const QImage& image,
                                               const QHash<QString, Cut>& cuts) {
  QList<Made> made;
  if (image.isNull()) return made;
  for (auto cut = cuts.constBegin(); cut != cuts.constEnd(); ++cut) {
    QImage picture = cut.value()(image);
    if (!picture.isNull()) made.push_back({cut.key(), std::move(picture)});
  }
  return made;
}

void PictureStore::readDisk(const QString& address) {
  const QString file = fileOf(address);
  const int maxSide = limits_.maxSide;
  // The cuts wished for so far travel with the job as a copy; arrived sees to those added later.
  schedule([this, address, file, maxSide, cuts = wishes_.value(address)] {
    QImage image;
    QFile f(file);
    // A missing file and one that is no picture both leave the image null, which sends the address
    // on to the network.
    if (f.open(QIODevice::ReadOnly)) image = decodePicture(f.readAll(), maxSide);
    const QList<Made> made = cutsOf(image, cuts);
    QMetaObject::invokeMethod(
        this,
        [this, address, image, made] {
          if (!image.isNull()) {
            arrived(address, image, made);
          } else {
            enqueue(address);
          }
        },
        Qt::QueuedConnection);
  });
}

void PictureStore::enqueue(const QString& address) {
  queue_.push_front(address);
  // By default the 121st waiting address pushes the oldest out; at least one place is kept, so the
  // newcomer itself stays.
  while (queue_.size() > static_cast<std::size_t>(std::max(1, limits_.waiting))) {
    // The oldest wish goes: its row has most likely scrolled away.
    const QString dropped = queue_.back();
    queue_.pop_back();
    // Settled before done is emitted, and not noted as a failure, so the address may be asked for
    // again at once.
    underway_.remove(dropped);
    forget(dropped);
    emit done(dropped, false);
  }
  pump();
}

void PictureStore::pump() {
  while (!queue_.empty() && static_cast<int>(replies_.size()) < limits_.inFlight) {
    const QString next = queue_.front();
    // Taken off before the fetch, which can fail on the spot and emit done, and a slot may then
    // queue more.
    queue_.pop_front();
    fetch(next);
  }
}

void PictureStore::fetch(const QString& address) {
  // If the module is unavailable this stays null, so the next fetch tries to make the session
  // again.
  if (!network_) {
    try {
      network_ = network().newWebSession({});
    } catch (const ModuleUnavailable&) {
      fail(address, true);  // logged by the loader
      return;
    }
  }
  WebGet get{.url = QUrl(address), .timeout = limits_.timeout, .maxBytes = limits_.maxDownload};
  ++fetches_;
  replies_[address] = network_->get(get, [this, address](WebGetResult result) {
    replies_.erase(address);
    if (!result.ok) {
      fail(address, true);
    } else {
      decode(address, result.body);
    }
    // The finished transfer has left replies_, so its place goes to the next waiting address,
    // after a failure as well.
    pump();
  });
}

void PictureStore::decode(const QString& address, const QByteArray& bytes) {
  const QString file = folder_.isEmpty() ? QString() : fileOf(address);
  const int maxSide = limits_.maxSide;
  schedule([this, address, bytes, file, maxSide, cuts = wishes_.value(address)] {
    const QImage image = decodePicture(bytes, maxSide);
    // Only bytes that decoded are written, and as they came rather than cut down, so reading them
    // later applies the maxSide of that time. QSaveFile puts the file in place on commit, so a
    // write cut short leaves no half picture under the name.
    if (!image.isNull() && !file.isEmpty()) {
      QSaveFile out(file);
      if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size()) out.commit();
    }
    const QList<Made> made = cutsOf(image, cuts);
    QMetaObject::invokeMethod(
        this,
        [this, address, image, made] {
          if (image.isNull()) {
            // Bytes that are no picture count as a failed fetch and hold the address back for
            // retryAfter.
            fail(address, true);
          } else {
            arrived(address, image, made);
          }
        },
        Qt::QueuedConnection);
  });
}

void PictureStore::arrived(const QString& address, const QImage& image,
                           const QList<Made>& made) {
  underway_.remove(address);
  // Workers hand over a QImage because pixmaps belong to the interface thread.
  put(address, QPixmap::fromImage(image));
  // If "a" was wished for before the job took its copy and "b" after, made holds "a" and "b" is
  // left over for cutLater.
  QHash<QString, Cut> rest = wishes_.take(address);
  for (const Made& m : made) {
    keepMade(m.key, QPixmap::fromImage(m.picture));
    rest.remove(m.key);
  }
  // Places asked for while the picture was on its way.
  for (auto cut = rest.begin(); cut != rest.end(); ++cut) {
    cutLater(address, cut.key(), std::move(cut.value()), image);
  }
  // Comes after the pictures are kept, so a slot can look them up; each leftover cut that succeeds
  // emits done again.
  emit done(address, true);
}

// The address is settled before done goes out: a slot that asks again at once is refused when
// `forAWhile` is set.
void PictureStore::fail(const QString& address, bool forAWhile) {
  underway_.remove(address);
  forget(address);
  if (forAWhile) failedAt_.insert(address, clock_.elapsed());
  emit done(address, false);
}

void PictureStore::forget(const QString& address) { wishes_.remove(address); }

bool PictureStore::requestMade(const QString& address, const QString& key, Cut cut) {
  if (made_.contains(key) || cutting_.contains(key)) return true;
  if (stopped_) return false;
  if (const QPixmap* source = memory_.object(address)) {
    cutLater(address, key, std::move(cut), source->toImage());
    return true;
  }
  QHash<QString, Cut>& wishes = wishes_[address];
  // Noted before the request, because readDisk copies the wishes of the address as soon as it is
  // called.
  wishes.insert(key, std::move(cut));
  if (request(address)) return true;
  // A refused request leaves wishes_ untouched, so the reference still holds; the wish is
  // withdrawn, and its address too when no other remains.
  wishes.remove(key);
  if (wishes.isEmpty()) wishes_.remove(address);
  return false;
}

void PictureStore::cutLater(const QString& address, const QString& key, Cut cut,
                            QImage source) {
  cutting_.insert(key);
  schedule([this, address, key, cut = std::move(cut), source = std::move(source)] {
    const QImage picture = cut(source);
    QMetaObject::invokeMethod(
        this,
        [this, address, key, picture] {
          // The key is gone if stop ran meanwhile, and the result is then dropped. A cut that gave
          // nothing ends here without a done.
          if (!cutting_.remove(key) || picture.isNull()) return;
          keepMade(key, QPixmap::fromImage(picture));
          emit done(address, true);
        },
        Qt::QueuedConnection);
  });
}

void PictureStore::schedule(std::function<void()> job) {
  scheduled_.push_back(std::move(job));
  // Thirty jobs scheduled in one turn post a single run, which takes them all.
  if (runPosted_) return;
  runPosted_ = true;
  QMetaObject::invokeMethod(this, [this] { runScheduled(); }, Qt::QueuedConnection);
}

void PictureStore::runScheduled() {
  // Cleared before the jobs are taken, so that a job scheduled from now on posts a run of its own.
  runPosted_ = false;
  std::vector<std::function<void()>> jobs;
  jobs.swap(scheduled_);
  if (jobs.empty() || stopped_) return;
  workers_.start([jobs = std::move(jobs)] {
    useCrashStack();
    // One after another on the same thread; a second batch may run beside it on the other worker.
    for (const auto& job : jobs) job();
  });
}

PictureCache::PictureCache(std::function<void()> arrived, QObject* parent)
    : QObject(parent), arrived_(std::move(arrived)) {
  // Tied to the store that is shared at this moment, while picture asks for the shared one on each
  // call; useShared therefore has to come before the owner is made.
  connect(&PictureStore::shared(), &PictureStore::done, this,
          [this](const QString& address, bool ok) {
            // Either answer ends the wait for the address, but only a success runs the callback;
            // addresses this owner did not ask for are passed over.
            if (!asked_.remove(address) || !ok) return;
            if (arrived_) arrived_();
          });
}

QPixmap PictureCache::picture(const QString& address) {
  if (address.isEmpty()) return {};
  PictureStore& store = PictureStore::shared();
  QPixmap found = store.cached(address);
  if (!found.isNull()) return found;
  // A refused address is not noted, so a later call asks again and gets through once its retry
  // time has passed.
  if (store.request(address)) asked_.insert(address);
  return {};
}

void PictureCache::put(const QString& address, const QPixmap& picture) {
  PictureStore::shared().put(address, picture);
}

void PictureCache::paintCovering(QPainter& p, const QRectF& box, const QPixmap& picture,
                                 const QColor& ground, qreal radius) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath clip;
  if (radius > 0) {
    clip.addRoundedRect(box, radius, radius);
  } else {
    clip.addRect(box);
  }
  // Intersecting keeps a clip the caller has already set, such as that of a scrolled list.
  p.setClipPath(clip, Qt::IntersectClip);
  p.fillRect(box, ground);
  if (!picture.isNull()) {
    const QSize size = box.size().toSize();
    const QPixmap scaled =
        picture.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // The surplus is shared between both sides: a 200 by 100 picture in a 100 by 100 box starts 50
    // to the left of it and loses 50 at each end.
    p.drawPixmap(QPointF(box.left() + (box.width() - scaled.width()) / 2.0,
                         box.top() + (box.height() - scaled.height()) / 2.0),
                 scaled);
  }
  p.restore();
}

}  // namespace zelvora
