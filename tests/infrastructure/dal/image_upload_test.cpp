// Picture upload as the backend receives it: one "file" part under a UUID
// name, the content type of its extension, and the structure's folder path.
#include "infrastructure/dal/image_upload.h"

#include <gtest/gtest.h>

#include <QFile>
#include <cstring>
#include <regex>

#include "domain/providers/sync_fixture.h"

namespace zelvora {
namespace {

using test::runTask;

class ImageUploadTest : public test::SyncFixture {
 protected:
  // Writes a small file into the test's own directory. The file object closes, and so flushes,
  // when the function returns, before the upload reads the path.
  std::filesystem::path picture(const char* name) {
    const auto path = dir.path() / name;
    QFile f(QString::fromStdString(path.string()));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\x89PNG-bytes");
    return path;
  }
};

TEST_F(ImageUploadTest, ExtensionsNamesAndPath) {
  struct Case {
    const char* extension;
    const char* suffix;
    const char* contentType;
  };
  const Case cases[] = {{"png", ".png", "image/png"},
                        {"JPG", ".jpg", "image/jpeg"},
                        {"jpeg", ".jpeg", "image/jpeg"},
                        {"Gif", ".gif", "image/gif"},
                        {"webp", ".webp", "image/webp"}};
  // The form of a random UUID: version digit 4, then a variant digit from 8 to b.
  const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  // The file is named .bin so that the suffix and content type can only come from the extension
  // argument.
  const auto file = picture("photo.bin");
  for (const Case& c : cases) {
    const std::string url = runTask(uploadImage(c.extension, file, "equipement", *client));
    const test::Upload& got = backend.uploads().back();
    EXPECT_EQ(got.fieldName, "file");
    EXPECT_EQ(got.contentType, c.contentType) << c.extension;
    const std::string name = got.fileName;
    ASSERT_TRUE(name.ends_with(c.suffix)) << name;
    EXPECT_TRUE(std::regex_match(name.substr(0, name.size() - std::strlen(c.suffix)), uuid))
        << name;
    EXPECT_EQ(got.path, "/brontil/upload/tamvik/style/image/10/equipement/");
    EXPECT_EQ(got.data, QByteArray("\x89PNG-bytes"));
    EXPECT_TRUE(url.ends_with(got.path + name)) << url;
  }
  // The same picture sent twice gets two names, so neither upload can replace the other.
  EXPECT_NE(backend.uploads()[0].fileName, backend.uploads()[1].fileName);

  // The folder follows the session's current structure, and an id too large for 32 bits must
  // appear in full.
  session->currentStructure->id = 1234567890123;
  // Raw bytes come with no extension or folder name; they go out as a PNG under signature.
  runTask(uploadImageByte(QByteArray("sig"), *client));
  EXPECT_EQ(backend.uploads().back().path,
            "/brontil/upload/tamvik/style/image/1234567890123/signature/");
  EXPECT_EQ(backend.uploads().back().contentType, "image/png");

  // Without a structure id the path still has its segment, as the word null.
  session->currentStructure->id.reset();
  runTask(uploadImage("png", file, "profil", *client));
  EXPECT_EQ(backend.uploads().back().path, "/brontil/upload/tamvik/style/image/null/profil/");
}

TEST_F(ImageUploadTest, RefusedBeforeSending) {
  const auto file = picture("doc.bin");
  // The whole extension has to match, so "png.exe" is refused although it begins with an accepted
  // one.
  for (const char* extension : {"svg", "exe", "", "png.exe", "bmp"}) {
    EXPECT_THROW(runTask(uploadImage(extension, file, "profil", *client)), UnsupportedImageType)
        << extension;
  }
  EXPECT_ANY_THROW(runTask(uploadImage("png", dir.path() / "missing.png", "profil", *client)));
  // Has to come before the scripted failure below, whose upload does reach the backend.
  EXPECT_TRUE(backend.requestsTo("/api/file/upload/image").empty());

  backend.script("/api/file/upload/image", test::Answer::json(500, {{"message", "plein"}}).once());
  EXPECT_ANY_THROW(runTask(uploadImage("png", file, "profil", *client)));
}

}  // namespace
}  // namespace zelvora
