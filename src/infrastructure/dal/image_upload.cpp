/*
 * Uploads pictures as multipart posts and returns the reply's body text. Both upload functions
 * build an UploadRequest first, which fixes the file's type, its random name and the destination
 * path, then pass it to send. The destination depends on the session's current structure and a
 * prefix from the settings. The client is held by reference, so it must outlive the returned task.
 */
#include "infrastructure/dal/image_upload.h"

#include <QFile>
#include <QSettings>
#include <algorithm>
#include <array>
#include <cctype>
#include <utility>
#include <vector>

#include "core/random_string.h"
#include "domain/providers/session_state.h"

namespace zelvora {
namespace {

constexpr const char* kUploadPath = "/api/file/upload/image";
constexpr const char* kDefaultPrefix = "/brontil/upload/tamvik/style/image/";

struct ImageType {
  const char* extension;
  const char* contentType;
};
constexpr std::array<ImageType, 5> kImageTypes{{{"png", "image/png"},
                                                {"jpg", "image/jpeg"},
                                                {"jpeg", "image/jpeg"},
                                                {"gif", "image/gif"},
                                                {"webp", "image/webp"}}};

// Looks up the lowered text but quotes the given one in the error, so "BMP" is reported as typed.
// The returned reference points into the static table and stays valid.
const ImageType& imageType(const std::string& lowered, const std::string& given) {
  for (const ImageType& t : kImageTypes) {
    if (lowered == t.extension) return t;
  }
  throw UnsupportedImageType("unsupported picture type \"" + given +
                             "\": only png, jpg, jpeg, gif and webp pictures can be sent");
}

std::string uploadPath() { return kUploadPath; }

struct UploadRequest {
  std::vector<MultipartPart> parts;
  HttpClient::Pairs query;
};

// Checks the extension and builds the request; throws before anything is sent.
UploadRequest uploadRequest(const std::string& extension, QByteArray content,
                            const std::string& folder) {
  std::string lowered = extension;
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
  // plain char outside ASCII can hold.
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const ImageType& type = imageType(lowered, extension);

  const auto& structureId = SessionState::shared()->currentStructure->id;
  // Before the first structure is stored (registration) its segment is "null".
  const std::string path = uploadPathPrefix() +
                           (structureId ? std::to_string(*structureId) : std::string("null")) +
                           "/" + folder + "/";
  // With id 42 and folder "signature", path is the prefix followed by "42/signature/". The file
  // name takes its extension from the table, so "JPG" is sent as ".jpg".
  UploadRequest request;
  request.parts.push_back(MultipartPart{.name = "file",
                                        .fileName = getUidString() + "." + type.extension,
                                        .contentType = type.contentType,
                                        .data = std::move(content)});
  request.query.emplace_back("path", path);
  return request;
}

QByteArray readPicture(const std::filesystem::path& file) {
  QFile input(QString::fromStdString(file.string()));
  if (!input.open(QIODevice::ReadOnly)) {
    throw std::runtime_error("cannot read the picture " + file.string() + ": " +
                             input.errorString().toStdString());
  }
  return input.readAll();
}

UploadRequest signatureRequest(QByteArray png) {
  return uploadRequest("png", std::move(png), "signature");
}

// The request is taken by value so that its parts live in the coroutine's frame until they are
// moved into the post.
QCoro::Task<std::string> send(HttpClient& client, UploadRequest request) {
  const HttpReply reply = co_await client.postMultipart(uploadPath(), std::move(request.parts),
                                                        std::move(request.query));
  co_return reply.bodyText();
}

}  // namespace

bool isAcceptedImageExtension(std::string_view extension) {
  std::string lowered(extension);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Searches the same table as the upload, so both accept the same extensions. The text must come
  // without its dot: "PNG" passes, ".png" and an empty text do not.
  for (const ImageType& t : kImageTypes) {
    if (lowered == t.extension) return true;
  }
  return false;
}

// Read from the settings at each call, so a changed prefix applies to the next upload. A
// configured value must end with "/", because the structure id is appended directly.
std::string uploadPathPrefix() {
  const QSettings settings;
  return settings.value("upload/pathPrefix", kDefaultPrefix).toString().toStdString();
}

QCoro::Task<std::string> uploadImage(std::string extension, std::filesystem::path file,
                                     std::string folder, HttpClient& client) {
  // The file is read before the extension is checked, so an unreadable file with an unsupported
  // extension reports the read error. Either exception reaches the caller when the task is
  // awaited.
  UploadRequest request = uploadRequest(extension, readPicture(file), folder);
  co_return co_await send(client, std::move(request));
}

QCoro::Task<std::string> uploadImageByte(QByteArray png, HttpClient& client) {
  UploadRequest request = signatureRequest(std::move(png));
  co_return co_await send(client, std::move(request));
}

}  // namespace zelvora
