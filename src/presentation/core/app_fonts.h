#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace zelvora {

// The bundled type faces (assets/fonts/*.woff2, written out as TrueType at build time and
// compiled in under ":/assets/fonts/", so registering them decompresses nothing): Raleway is
// the theme's family, Poppins the family of the text.
class AppFonts {
 public:
  static constexpr const char* themeFamily = "Raleway";
  static constexpr const char* textFamily = "Poppins";

  // The face files, by name, of both families.
  static const QStringList& files();

  // Registers every face found in `directory` and makes the text family, over
  // the theme family, the application's font. Faces that cannot be loaded are
  // named in one console line and left to the system's sans-serif font; the
  // application goes on. Returns true when every face was loaded. Registering
  // twice loads nothing again.
  static bool install(const QString& directory = QStringLiteral(":/assets/fonts"));

  // `font` in `weight`, drawn with the text family's own face of that weight
  // when one is bundled (the toolkit files the lighter and heavier Poppins
  // faces under their own family names, "Poppins Medium" and so on).
  static QFont weighted(QFont font, int weight);
};

}  // namespace zelvora
