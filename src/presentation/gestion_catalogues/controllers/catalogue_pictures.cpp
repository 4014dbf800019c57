/*
 * Checks, uploads and records the pictures picked in a form. uploadInto tests every extension,
 * sends the two sets in turn through send, and only then adds the addresses to the entry. The maps
 * from file path to address carry the progress of a failed try over to the next one.
 */
#include "presentation/gestion_catalogues/controllers/catalogue_pictures.h"

#include <exception>
#include <memory>

#include "core/config/http_clients.h"
#include "core/log.h"
#include "infrastructure/dal/image_upload.h"
#include "presentation/core/custom_toast.h"

namespace zelvora {
namespace {

constexpr const char* kFolder = "catalogue";

// Every file must already be in `sent`, as at() throws for a missing one. A file picked twice is
// sent once, but its address is added twice.
void append(record::TextList& list, const CataloguePictures::Files& files,
            const std::map<std::string, std::string>& sent) {
  // A new list: the entry's may be shared with the lists the pages show.
  auto next = list ? std::make_shared<std::vector<std::string>>(*list)
                   : std::make_shared<std::vector<std::string>>();
  for (const auto& file : files) next->push_back(sent.at(file.string()));
  list = std::move(next);
}

}  // namespace

CataloguePictures::CataloguePictures(HttpClient* client) : client_(client) {}

void CataloguePictures::pickImages(std::optional<Files> files) {
  images_ = std::move(files);
  // Addresses belong to the pick they were sent for; after a new pick even the same file is sent
  // again.
  sentImages_.clear();
}

void CataloguePictures::pickPatrons(std::optional<Files> files) {
  patrons_ = std::move(files);
  sentPatrons_.clear();
}

std::string CataloguePictures::extensionOf(const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  // The last dot counts and is left out: "robe.v2.png" gives "png", while "robe" and "robe." both
  // give an empty text.
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? std::string{} : name.substr(dot + 1);
}

QCoro::Task<bool> CataloguePictures::send(const Files& files,
                                          std::map<std::string, std::string>& sent) {
  HttpClient& client = client_ ? *client_ : HttpClients::mainClient();
  for (const auto& file : files) {
    if (sent.contains(file.string())) continue;
    // The HTTP client tells its own errors; the save stops at the first.
    std::string url;
    try {
      url = co_await uploadImage(extensionOf(file), file, kFolder, client);
    } catch (const std::exception& e) {
      logError(std::string("uploadImage: ") + e.what());
      co_return false;
    }
    // Noted after each file, so if the third fails, a retry skips the first two.
    sent[file.string()] = std::move(url);
  }
  co_return true;
}

QCoro::Task<bool> CataloguePictures::uploadInto(Catalogue& entry) {
  const Files images = images_.value_or(Files{});
  const Files patrons = patrons_.value_or(Files{});
  for (const Files* set : {&images, &patrons}) {
    for (const auto& file : *set) {
      if (!isAcceptedImageExtension(extensionOf(file))) {
        logError("uploadImage: not a picture that can be sent: " + file.filename().string());
        CustomToast::errorToast();
        co_return false;
      }
    }
  }
  if (!co_await send(images, sentImages_)) co_return false;
  if (!co_await send(patrons, sentPatrons_)) co_return false;
  if (images_) append(entry.urlsImages, images, sentImages_);
  if (patrons_) append(entry.urlsImagesPatron, patrons, sentPatrons_);
  // Clearing through the pick methods also empties the address maps, so a later save does not add
  // these pictures again.
  pickImages(std::nullopt);
  pickPatrons(std::nullopt);
  co_return true;
}

}  // namespace zelvora
