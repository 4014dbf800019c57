#pragma once

#include <QSet>
#include <QString>
#include <QUrl>
#include <vector>

#include "platform/urls/url_opener.h"

namespace zelvora {

// Opens nothing: keeps every link it is given (tests, and runs without a
// desktop). Schemes listed in `refusedSchemes` count as having no handler.
class RecordingUrlOpener final : public UrlOpener {
 public:
  bool canOpen(const QUrl& url) override {
    asked.push_back(url);
    return !refusedSchemes.contains(url.scheme());
  }
  bool open(const QUrl& url) override {
    if (refusedSchemes.contains(url.scheme())) return false;
    opened.push_back(url);
    return true;
  }

  QSet<QString> refusedSchemes;
  std::vector<QUrl> asked;
  std::vector<QUrl> opened;
};

}  // namespace zelvora
