#pragma once

#include <QString>
#include <QtGlobal>
#include <string>
#include <vector>

namespace zelvora::test {

// Collects every Qt log line written while it lives (one capture at a time).
class LogCapture {
 public:
  LogCapture() {
    lines_ = &lines;
    previous_ = qInstallMessageHandler(&LogCapture::handle);
  }
  ~LogCapture() {
    qInstallMessageHandler(previous_);
    lines_ = nullptr;
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Every line joined, to search in.
  std::string all() const {
    std::string out;
    for (const auto& line : lines) out += line + "\n";
    return out;
  }

  std::vector<std::string> lines;

 private:
  static void handle(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (lines_) lines_->push_back(message.toStdString());
  }

  static inline std::vector<std::string>* lines_ = nullptr;
  QtMessageHandler previous_ = nullptr;
};

}  // namespace zelvora::test
