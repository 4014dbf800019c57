#pragma once

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <memory>
#include <string_view>

#include "presentation/core/popover.h"

namespace zelvora {

class ClientServices;
class ComptabiliteServices;
class DepenseServices;
class DevisFactureServices;
class EquipementServices;

class UserAccountServices;

// The finders the exports read.
struct ExportServices {
  std::shared_ptr<DevisFactureServices> factures;
  std::shared_ptr<DepenseServices> depenses;
  std::shared_ptr<EquipementServices> equipements;
  std::shared_ptr<UserAccountServices> users;
  std::shared_ptr<ClientServices> clients;
  std::shared_ptr<ComptabiliteServices> comptabilite;

  // New services of each kind.
  static ExportServices make();
};

// The spreadsheet exports of the frames' top bar: wraps a control (the cloud
// icon) and turns a tap on it into the export menu. Every signed-in user is
// offered the four exports, whatever lists the role opens.
class ExportDataWidget : public QWidget {
  Q_OBJECT

 public:
  enum class Kind { finances, equipements, collaborateurs, clients };
  struct Export {
    Kind kind;
    std::string_view label;  // the menu button
    std::string_view file;   // the file name before the milliseconds
  };
  static constexpr std::array<Export, 4> kExports{{
      {Kind::finances, "Exporter les donnees financier", "finances"},
      {Kind::equipements, "Exporter les donnees des equipements", "produits_services_"},
      {Kind::collaborateurs, "Exporter les donnees des collaborateurs", "collaborateurs_"},
      {Kind::clients, "Exporter les donnees des clients", "clients_"},
  }};

  // Takes `control` over.
  ExportDataWidget(QWidget* control, ExportServices services, QWidget* parent = nullptr);

  // The folder the files go to: ZELVORA_EXPORT_DIR, else the setting
  // "export/directory", else the user's documents folder.
  static QString exportDirectory();

  void openMenu();
  Popover* popover() const { return popover_; }
  // Writes one export into `directory`; the toasts tell how it went: the
  // success toast with the file's path and "Ouvrir", or the error toast.
  QCoro::Task<> runExport(Kind kind);

  // Set when the widget starts; empty until then.
  QString directory;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void init();
  void closeMenu();

  QWidget* control_;
  ExportServices services_;
  QPointer<Popover> popover_;
};

// Puts the export menu around the frames' cloud icon.
void installExportDataWidget();

}  // namespace zelvora
