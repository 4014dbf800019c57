/*
 * Lets the user choose a place by moving a map under a fixed centre mark, and returns that centre
 * with a name. Searching and confirming both go through fetch, which waits for the geocoding
 * answer in a nested event loop and gives empty bytes on failure, so each caller carries on with
 * an empty JSON document. Only confirm fills in the result, and it does so before closing the
 * dialog; closing it in another way leaves the result empty.
 */
#include "platform/maps/map_picker_dialog.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QUrlQuery>
#include <QVBoxLayout>

#include "core/module_loader.h"
#include "core/network_module.h"
#include "core/service_locator.h"
#include "platform/maps/tiled_map.h"

namespace zelvora {
namespace {

constexpr int kPickerLookupTimeoutMs = 5000;

QPushButton* roundButton(const QString& text, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setFixedSize(40, 40);
  b->setCursor(Qt::PointingHandCursor);
  // The radius is half the fixed 40-pixel size, which makes the button a circle.
  b->setStyleSheet(QStringLiteral("QPushButton { background: #FDFDFE; border: 1px solid #E1E1E4; "
                                  "border-radius: 20px; font-size: 18px; }"));
  return b;
}

}  // namespace

PlacePicker& PlacePicker::current() {
  // Looked up on every call, so a picker registered later takes over from the dialog one.
  if (auto registered = ServiceLocator::instance().find<PlacePicker>()) return *registered;
  static DialogPlacePicker dialog;
  return dialog;
}

std::optional<PickedPlace> DialogPlacePicker::pick(QWidget* over, double latitude,
                                                   double longitude) {
  QWidget* window = over != nullptr ? over->window() : nullptr;
  MapPickerDialog dialog(MapSettings::current(), latitude, longitude, window);
  if (window != nullptr) {
    // Covers the whole window that holds `over`, not just that widget.
    dialog.setGeometry(window->geometry());
  } else {
    dialog.resize(800, 600);
  }
  // Blocks until the dialog closes; the result is copied out before the dialog is destroyed.
  dialog.exec();
  return dialog.picked();
}

MapPickerDialog::MapPickerDialog(MapSettings settings, double latitude, double longitude,
                                 QWidget* parent)
    : QDialog(parent), settings_(std::move(settings)), startLatitude_(latitude),
      startLongitude_(longitude) {
  try {
    network_ = network().newWebSession({});
  } catch (const ModuleUnavailable&) {
    // Logged by the loader: searches find nothing, the typed text names the place.
  }
  setObjectName(QStringLiteral("mapPicker"));
  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(12, 12, 12, 12);
  search_ = new QLineEdit(this);
  search_->setObjectName(QStringLiteral("search"));
  search_->setPlaceholderText(QStringLiteral("Cherché l'emplacement de votre structure"));
  connect(search_, &QLineEdit::returnPressed, this, &MapPickerDialog::search);
  v->addWidget(search_);
  results_ = new QListWidget(this);
  results_->setObjectName(QStringLiteral("results"));
  results_->setMaximumHeight(120);
  results_->hide();
  connect(results_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    // The point holds latitude in x and longitude in y, as search() stored it; swapping them here
    // alone would send the map elsewhere.
    const QPointF at = item->data(Qt::UserRole).toPointF();
    map_->setCenter(at.x(), at.y());
    map_->setZoom(16);
    results_->hide();
  });
  v->addWidget(results_);

  map_ = new TiledMap(settings_, this);
  map_->setObjectName(QStringLiteral("map"));
  map_->setCenter(latitude, longitude);
  // A start at exactly 0, 0 is taken as no known position and shows nearly the whole world at zoom
  // 2; other starts open at 16.
  map_->setZoom(latitude == 0 && longitude == 0 ? 2 : 16);
  v->addWidget(map_, 1);

  // The layout belongs to the map itself, so the buttons float over the tiles, and the stretch
  // pushes them to the bottom.
  auto* tools = new QVBoxLayout(map_);
  tools->setContentsMargins(10, 10, 10, 10);
  tools->addStretch(1);
  zoomIn_ = roundButton(QStringLiteral("+"), map_);
  zoomOut_ = roundButton(QStringLiteral("−"), map_);
  here_ = roundButton(QStringLiteral("◎"), map_);
  zoomIn_->setObjectName(QStringLiteral("zoomIn"));
  zoomOut_->setObjectName(QStringLiteral("zoomOut"));
  here_->setObjectName(QStringLiteral("here"));
  connect(zoomIn_, &QPushButton::clicked, map_, &TiledMap::zoomIn);
  connect(zoomOut_, &QPushButton::clicked, map_, &TiledMap::zoomOut);
  // Goes back to the position the dialog was opened on and leaves the zoom as it is.
  connect(here_, &QPushButton::clicked, this,
          [this] { map_->setCenter(startLatitude_, startLongitude_); });
  for (QPushButton* b : {zoomIn_, zoomOut_, here_}) tools->addWidget(b, 0, Qt::AlignRight);

  confirm_ = new QPushButton(QStringLiteral("Selectionné l'emplacement de votre structure"), this);
  confirm_->setObjectName(QStringLiteral("confirm"));
  confirm_->setMinimumHeight(40);
  confirm_->setCursor(Qt::PointingHandCursor);
  confirm_->setStyleSheet(QStringLiteral(
      "QPushButton { background: #131313; color: #FDFDFE; border-radius: 8px; font-weight: bold; }"));
  connect(confirm_, &QPushButton::clicked, this, &MapPickerDialog::confirm);
  v->addWidget(confirm_);
}

MapPickerDialog::~MapPickerDialog() = default;

QByteArray MapPickerDialog::fetch(const QString& path,
                                  const QList<std::pair<QString, QString>>& query) {
  QUrl url(settings_.geocodingUrl + path);
  QUrlQuery q;
  for (const auto& [key, value] : query) q.addQueryItem(key, value);
  url.setQuery(q);
  // Without a session the caller gets the same empty answer as after a failed request.
  if (!network_) return {};
  QByteArray body;
  QEventLoop loop;
  // The loop is the timer's context object, so when the answer comes first the pending timer dies
  // with the loop.
  QTimer::singleShot(kPickerLookupTimeoutMs, &loop, &QEventLoop::quit);
  // Left unfinished, the transfer is aborted as it goes.
  const std::unique_ptr<WebTransfer> transfer = network_->get(
      WebGet{.url = url, .userAgent = settings_.userAgent}, [&body, &loop](WebGetResult result) {
        // A failed result leaves the body empty, but the loop still quits so that the caller does
        // not sit out the timeout.
        if (result.ok) body = std::move(result.body);
        loop.quit();
      });
  loop.exec();
  return body;
}

void MapPickerDialog::search() {
  const QString text = search_->text().trimmed();
  results_->clear();
  if (text.isEmpty()) return;
  const QJsonDocument answer = QJsonDocument::fromJson(
      fetch(QStringLiteral("/search"), {{QStringLiteral("q"), text},
                                        {QStringLiteral("format"), QStringLiteral("json")},
                                        {QStringLiteral("limit"), QStringLiteral("5")}}));
  for (const QJsonValue& place : answer.array()) {
    const QJsonObject o = place.toObject();
    bool okLat = false;
    bool okLon = false;
    // Coordinates are read as JSON strings; a missing one, or one sent as a number, becomes an
    // empty string, fails to convert and drops the place.
    const double lat = o.value(QStringLiteral("lat")).toString().toDouble(&okLat);
    const double lon = o.value(QStringLiteral("lon")).toString().toDouble(&okLon);
    if (!okLat || !okLon) continue;
    auto* item = new QListWidgetItem(o.value(QStringLiteral("display_name")).toString());
    item->setData(Qt::UserRole, QPointF(lat, lon));
    results_->addItem(item);
  }
  results_->setVisible(results_->count() > 0);
  // A single match is shown at once at the current zoom; with several, the map waits for a click
  // on one.
  if (results_->count() == 1) {
    const QPointF at = results_->item(0)->data(Qt::UserRole).toPointF();
    map_->setCenter(at.x(), at.y());
  }
}

void MapPickerDialog::confirm() {
  // The centre is read before the lookup, so dragging the map while waiting cannot part the
  // position from its name.
  PickedPlace place{map_->latitude(), map_->longitude(), std::string()};
  const QJsonDocument answer = QJsonDocument::fromJson(
      fetch(QStringLiteral("/reverse"),
            {{QStringLiteral("lat"), QString::number(place.latitude, 'f', 7)},
             {QStringLiteral("lon"), QString::number(place.longitude, 'f', 7)},
             {QStringLiteral("format"), QStringLiteral("json")}}));
  const QString name = answer.object().value(QStringLiteral("display_name")).toString();
  // With no name found and nothing typed, the display name is empty and the place is still
  // accepted.
  place.displayName = (name.isEmpty() ? search_->text().trimmed() : name).toStdString();
  picked_ = place;
  accept();
}

}  // namespace zelvora
