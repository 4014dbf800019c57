#include "presentation/core/app_fonts.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QMap>
#include <QSet>

#include <algorithm>

#include "core/log.h"

namespace zelvora {
namespace {

// Directories whose faces are registered already.
QSet<QString>& installedFrom() {
  static QSet<QString> done;
  return done;
}

// The family each weight of the text family is filed under.
QMap<int, QString>& textFaces() {
  static QMap<int, QString> faces;
  return faces;
}

constexpr int kTextWeights[] = {100, 300, 400, 500, 600, 700, 800, 900};

}  // namespace

const QStringList& AppFonts::files() {
  static const QStringList list = [] {
    QStringList names;
    for (const char* subset : {"latin", "latin-ext"}) {
      for (int weight : kTextWeights) {
        names << QStringLiteral("poppins-%1-%2-normal.ttf").arg(QLatin1String(subset)).arg(weight);
      }
      names << QStringLiteral("poppins-%1-400-italic.ttf").arg(QLatin1String(subset));
      names << QStringLiteral("raleway-%1-400-normal.ttf").arg(QLatin1String(subset));
      names << QStringLiteral("raleway-%1-400-italic.ttf").arg(QLatin1String(subset));
    }
    return names;
  }();
  return list;
}

bool AppFonts::install(const QString& directory) {
  const QString key = QDir(directory).absolutePath();
  if (installedFrom().contains(key)) return true;
  const QDir dir(directory);
  QStringList missing;
  for (const QString& name : files()) {
    const int id = QFontDatabase::addApplicationFont(dir.filePath(name));
    if (id < 0) {
      missing << name;
      continue;
    }
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) continue;
    if (name.startsWith(QLatin1String("poppins-")) && name.endsWith(QLatin1String("-normal.ttf"))) {
      const int weight = name.section(QLatin1Char('-'), -2, -2).toInt();
      textFaces().insert(weight, families.first());
    } else if (name == QLatin1String("raleway-latin-400-normal.ttf") &&
               families.first() != QLatin1String(themeFamily)) {
      // The face files its family under a longer name; the short one leads to it.
      QFont::insertSubstitution(QLatin1String(themeFamily), families.first());
    }
  }
  const QStringList available = QFontDatabase::families();
  QStringList chosen;
  if (available.contains(QLatin1String(textFamily))) chosen << QLatin1String(textFamily);
  // The theme's faces file themselves under longer names that start with its own; reading
  // the list costs no font match (QFontInfo would load a face before the first frame).
  if (std::any_of(available.begin(), available.end(), [](const QString& family) {
        return family.startsWith(QLatin1String(themeFamily));
      })) {
    chosen << QLatin1String(themeFamily);
  }
  chosen << QStringLiteral("sans-serif");
  QFont font = QApplication::font();
  font.setFamilies(chosen);
  QApplication::setFont(font);
  if (!missing.isEmpty()) {
    logLine("fonts: " + missing.join(QStringLiteral(", ")).toStdString() +
            " not loaded, the system sans-serif font stands in");
    return false;
  }
  installedFrom().insert(key);
  return true;
}

QFont AppFonts::weighted(QFont font, int weight) {
  font.setWeight(static_cast<QFont::Weight>(weight));
  const auto face = textFaces().constFind(weight);
  if (face == textFaces().constEnd() || *face == QLatin1String(textFamily)) return font;
  QStringList families = font.families();
  if (families.isEmpty() || families.first() != QLatin1String(textFamily)) {
    if (!QApplication::font().families().contains(QLatin1String(textFamily))) return font;
    families = QApplication::font().families();
  }
  families.prepend(*face);
  font.setFamilies(families);
  return font;
}

}  // namespace zelvora
