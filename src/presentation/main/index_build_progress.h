#pragma once

#include <QElapsedTimer>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QWidget;

namespace zelvora {

// The progress of the indexes the local database builds when it opens (an
// existing file that gains an index), before the main window exists: a small
// window with a bar, shown once the build has taken longer than `after`, and
// closed with this object. Short builds show nothing.
class IndexBuildProgress {
 public:
  explicit IndexBuildProgress(std::chrono::milliseconds after = std::chrono::milliseconds(400));
  ~IndexBuildProgress();
  IndexBuildProgress(const IndexBuildProgress&) = delete;
  IndexBuildProgress& operator=(const IndexBuildProgress&) = delete;

  // The database's report: objects of one collection done, of total.
  void report(std::size_t done, std::size_t total);
  // report() as the database's callback; valid while this object lives.
  std::function<void(std::size_t, std::size_t)> callback() {
    return [this](std::size_t done, std::size_t total) { report(done, total); };
  }

  // The window, once shown; nullptr before.
  QWidget* window() const { return window_.get(); }
  QProgressBar* bar() const { return bar_; }

 private:
  std::chrono::milliseconds after_;
  QElapsedTimer since_;
  std::unique_ptr<QWidget> window_;
  QProgressBar* bar_ = nullptr;
};

}  // namespace zelvora
