#include "presentation/main/index_build_progress.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <climits>

namespace zelvora {

IndexBuildProgress::IndexBuildProgress(std::chrono::milliseconds after) : after_(after) {}

IndexBuildProgress::~IndexBuildProgress() = default;

void IndexBuildProgress::report(std::size_t done, std::size_t total) {
  if (total == 0) return;  // an empty collection: nothing to build
  if (!since_.isValid()) since_.start();
  if (!window_) {
    if (since_.elapsed() < after_.count()) return;
    window_ = std::make_unique<QWidget>(nullptr, Qt::Dialog | Qt::WindowTitleHint);
    window_->setObjectName(QStringLiteral("indexBuildProgress"));
    window_->setWindowTitle(QCoreApplication::applicationName());
    auto* column = new QVBoxLayout(window_.get());
    auto* text = new QLabel(QStringLiteral("Mise à jour des données locales..."), window_.get());
    column->addWidget(text);
    bar_ = new QProgressBar(window_.get());
    column->addWidget(bar_);
    window_->setMinimumWidth(320);
    window_->show();
  }
  // The bar counts in steps an int holds.
  const std::size_t scale = std::max<std::size_t>(1, total / INT_MAX + 1);
  bar_->setRange(0, static_cast<int>(total / scale));
  bar_->setValue(static_cast<int>(std::min(done, total) / scale));
  // The database opens on the main thread before the event loop runs: paint now.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace zelvora
