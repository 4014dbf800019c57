#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace zelvora {

// The bundled type faces (assets/fonts/*.woff2, written out as TrueType at build time and
// compiled in under ":/assets/fonts/", so registering them decompresses nothing): Raleway is
// the theme's family, Poppins the family of the text. At start-up the compiled-in faces are
// copied once to a folder that fontconfig keeps in its cache, so no face is read before it
// is drawn.
class AppFonts {
 public:
  static constexpr const char* themeFamily = "Raleway";
  static constexpr const char* textFamily = "Poppins";

  // The face files, by name, of both families.
  static const QStringList& files();
  // Those the sign-in page draws with: the Latin text faces of its weights.
  static const QStringList& firstFiles();

  // Where the compiled-in faces are copied (the application's cache folder).
  static QString facesFolder();

  // Copies each face of `directory` into `folder` where its copy is missing or differs from
  // it in size or time. False when a face is missing or the folder cannot be written.
  static bool copyFaces(const QString& directory, const QString& folder);

  // Registers every face found in `directory` (compiled-in faces through their copies in
  // facesFolder()) and makes the text family, over the theme family, the application's font. Faces that cannot be loaded are
  // named in one console line and left to the system's sans-serif font; the
  // application goes on. Returns true when every face was loaded. Registering
  // twice loads nothing again.
  // After installFirstFaces, registers the other faces (read by the toolkit, after the
  // first frame).
  static bool install(const QString& directory = QStringLiteral(":/assets/fonts"));
  // Registers the faces of firstFiles() alone (through their copies in a folder of their own)
  // and makes the text family the application's font: the sign-in page's first frame.
  static bool installFirstFaces(const QString& directory = QStringLiteral(":/assets/fonts"));

  // `font` in `weight`, drawn with the text family's own face of that weight
  // when one is bundled (the toolkit files the lighter and heavier Poppins
  // faces under their own family names, "Poppins Medium" and so on).
  static QFont weighted(QFont font, int weight);
};

}  // namespace zelvora
