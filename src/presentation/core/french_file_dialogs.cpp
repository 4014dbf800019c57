#include "presentation/core/french_file_dialogs.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace zelvora {
namespace {

// The file system model's columns as the dialog lays them out.
constexpr int kSizeColumn = 1;
constexpr int kDateColumn = 3;

// The dialog's files, their sizes and dates written in the default locale.
class DefaultLocaleFiles final : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    const QVariant shown = QIdentityProxyModel::data(index, role);
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !files || shown.toString().isEmpty()) return shown;
    const QModelIndex source = mapToSource(index);
    if (index.column() == kSizeColumn && !files->isDir(source)) {
      return QLocale().formattedDataSize(files->size(source));
    }
    if (index.column() == kDateColumn) {
      return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
    }
    return shown;
  }
};

// Gives each file dialog the proxy as it shows (its list made by then).
class FileDialogWatcher final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      auto* dialog = qobject_cast<QFileDialog*>(watched);
      // A dialog with a proxy of its own keeps it.
      if (dialog && !dialog->proxyModel()) dialog->setProxyModel(new DefaultLocaleFiles(dialog));
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void installFrenchFileDialogs(QCoreApplication* application) {
  const QString name = QStringLiteral("frenchFileDialogs");
  if (!application || application->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) return;
  auto* watcher = new FileDialogWatcher(application);
  watcher->setObjectName(name);
  application->installEventFilter(watcher);
}

}  // namespace zelvora
