#pragma once

#include <qcoro/qcorotask.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "domain/models/catalogue.h"

namespace zelvora {

class HttpClient;

// The pictures a creation form has picked for its two sets (the creation's
// and its pattern's) and their upload on save, filed under "catalogue".
// Within one save each file is sent once: after a failure, a retry sends only
// the files not sent yet. Nothing reaches the entry until every picked file
// is sent, and a file of a type that cannot be sent stops the save before
// anything is sent. Once all are sent, their addresses follow those the
// entry held, in pick order, and the picks are cleared. The object must
// outlive a running upload (its form owns it).
class CataloguePictures {
 public:
  using Files = std::vector<std::filesystem::path>;

  // Uploads through `client`, the main client when none is given.
  explicit CataloguePictures(HttpClient* client = nullptr);

  // The result of a pick: it replaces the set's picks; a cancelled pick
  // (nullopt) leaves the set without picks.
  void pickImages(std::optional<Files> files);
  void pickPatrons(std::optional<Files> files);
  const std::optional<Files>& pickedImages() const { return images_; }
  const std::optional<Files>& pickedPatrons() const { return patrons_; }

  // Sends what was picked and appends the addresses to `entry`. False, with
  // the entry unchanged, when a file cannot be sent (the error toast tells).
  QCoro::Task<bool> uploadInto(Catalogue& entry);

  // The extension sent for a file: its name after the last dot.
  static std::string extensionOf(const std::filesystem::path& file);

 private:
  QCoro::Task<bool> send(const Files& files, std::map<std::string, std::string>& sent);

  HttpClient* client_;
  std::optional<Files> images_;
  std::optional<Files> patrons_;
  // Addresses of the files sent during the current save, by file.
  std::map<std::string, std::string> sentImages_;
  std::map<std::string, std::string> sentPatrons_;
};

}  // namespace zelvora
