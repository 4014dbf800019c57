#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/config/http_clients.h"

namespace zelvora {

// An extension that is not one of the accepted picture types; nothing was sent.
class UnsupportedImageType : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// Whether uploadImage accepts a picture of this extension (png, jpg, jpeg,
// gif or webp, any case).
bool isAcceptedImageExtension(std::string_view extension);

// Where uploads are filed on the backend, before "<structure id>/<folder>/":
// the setting "upload/pathPrefix", with the backend's usual prefix as default.
std::string uploadPathPrefix();

// Sends a picture as one multipart "file" part named "<uuid>.<extension in
// lower case>" to "/api/file/upload/image", filed under the current structure
// and `folder`; returns the reply body, the picture's address. Only png, jpg,
// jpeg, gif and webp (any case) are accepted: anything else throws
// UnsupportedImageType, and an unreadable file throws, both before sending.
QCoro::Task<std::string> uploadImage(std::string extension, std::filesystem::path file,
                                     std::string folder,
                                     HttpClient& client = HttpClients::mainClient());
// A PNG image in memory (a drawn signature), filed under "signature".
QCoro::Task<std::string> uploadImageByte(QByteArray png,
                                         HttpClient& client = HttpClients::mainClient());

}  // namespace zelvora
