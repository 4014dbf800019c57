#pragma once

#include <QDialog>
#include <memory>
#include <optional>

#include "platform/maps/map_settings.h"
#include "platform/maps/place_picker.h"

class QLineEdit;
class QListWidget;
class QPushButton;

namespace zelvora {

class TiledMap;
class WebSession;

// The place picker: the tiled map with zoom buttons, a button back to the
// starting position, a place search, and the confirm button, which gives the
// centre and its name (looked up; the typed text when the lookup fails).
class MapPickerDialog : public QDialog {
  Q_OBJECT

 public:
  MapPickerDialog(MapSettings settings, double latitude, double longitude,
                  QWidget* parent = nullptr);
  ~MapPickerDialog() override;

  TiledMap* map() const { return map_; }
  QLineEdit* searchField() const { return search_; }
  QListWidget* results() const { return results_; }
  QPushButton* confirmButton() const { return confirm_; }
  QPushButton* zoomInButton() const { return zoomIn_; }
  QPushButton* zoomOutButton() const { return zoomOut_; }
  QPushButton* hereButton() const { return here_; }
  const std::optional<PickedPlace>& picked() const { return picked_; }

  // Looks the typed text up and lists the places found (waits for the answer).
  void search();
  // Takes the centre and its name, then closes the dialog.
  void confirm();

 private:
  // The JSON answer of a geocoding path, or nothing after a failure or 5 s.
  QByteArray fetch(const QString& path, const QList<std::pair<QString, QString>>& query);

  MapSettings settings_;
  double startLatitude_;
  double startLongitude_;
  std::unique_ptr<WebSession> network_;  // null without the network module
  TiledMap* map_ = nullptr;
  QLineEdit* search_ = nullptr;
  QListWidget* results_ = nullptr;
  QPushButton* confirm_ = nullptr;
  QPushButton* zoomIn_ = nullptr;
  QPushButton* zoomOut_ = nullptr;
  QPushButton* here_ = nullptr;
  std::optional<PickedPlace> picked_;
};

// The place picker over MapPickerDialog, opened over the window.
class DialogPlacePicker final : public PlacePicker {
 public:
  std::optional<PickedPlace> pick(QWidget* over, double latitude, double longitude) override;
};

}  // namespace zelvora
