#pragma once

#include <QString>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace zelvora {

class HttpClient;
class NetworkImage;

// The client photo uploads go through when one is registered in the service
// locator (tests); otherwise the main client.
struct UploadClient {
  std::shared_ptr<HttpClient> client;
};

// The photo square of the product, supplier and collaborator forms: the
// picture picked here, else the stored one at `url` under an image icon. A tap opens the
// image picker; a cancelled pick drops an earlier one.
class PhotoField : public QWidget {
  Q_OBJECT

 public:
  PhotoField(const QString& url, const QColor& background, QWidget* parent = nullptr,
             int side = 130);

  const std::optional<std::filesystem::path>& picked() const { return picked_; }
  // The colour that shows where there is no picture (the account's colour).
  QColor background() const;
  void setBackground(const QColor& background);
  // Opens the picker and keeps its answer.
  void pick();
  // Forgets the picked file (once the record it went into is saved).
  void clear();
  // Uploads the picked file into `folder`; its address, or nullopt when no
  // file was picked. A failed upload throws (the main client has told the user).
  QCoro::Task<std::optional<std::string>> upload(std::string folder);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  NetworkImage* stored_ = nullptr;
  QWidget* icon_ = nullptr;
  std::optional<std::filesystem::path> picked_;
  QPixmap pickedPicture_;
};

}  // namespace zelvora
