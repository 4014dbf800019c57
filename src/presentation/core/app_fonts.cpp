#include "presentation/core/app_fonts.h"

#include <fontconfig/fontconfig.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMap>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

#include "core/log.h"

namespace zelvora {
namespace {

// Directories whose faces are registered already.
QSet<QString>& installedFrom() {
  static QSet<QString> done;
  return done;
}

// Directories whose first faces alone are registered.
QSet<QString>& firstInstalledFrom() {
  static QSet<QString> done;
  return done;
}

// The families of every face registered, by file.
QMap<QString, QString>& filedFamilies() {
  static QMap<QString, QString> families;
  return families;
}

// The family each weight of the text family is filed under.
QMap<int, QString>& textFaces() {
  static QMap<int, QString> faces;
  return faces;
}

constexpr int kTextWeights[] = {100, 300, 400, 500, 600, 700, 800, 900};

// Notes the families the face files were filed under, by file: the weights of the text family,
// the theme family's longer name, and the extended-Latin half of each family (its own family,
// "Poppins Ext"...) as the substitute that draws what the Latin half lacks.
void noteFaceFamilies(const QMap<QString, QString>& added) {
  QMap<QString, QString>& families = filedFamilies();
  families.insert(added);
  for (auto it = families.cbegin(); it != families.cend(); ++it) {
    const QString& name = it.key();
    if (name.contains(QLatin1String("-latin-ext-"))) continue;
    const QString ext = families.value(QString(name).replace(QLatin1String("-latin-"),
                                                               QLatin1String("-latin-ext-")));
    if (!ext.isEmpty() && ext != *it && !QFont::substitutes(*it).contains(ext)) {
      QFont::insertSubstitution(*it, ext);
    }
    if (name.startsWith(QLatin1String("poppins-")) && name.endsWith(QLatin1String("-normal.ttf"))) {
      const int weight = name.section(QLatin1Char('-'), -2, -2).toInt();
      textFaces().insert(weight, *it);
    } else if (name == QLatin1String("raleway-latin-400-normal.ttf") &&
               *it != QLatin1String(AppFonts::themeFamily)) {
      // The face files its family under a longer name; the short one leads to it.
      QStringList substitutes{*it};
      if (!ext.isEmpty()) substitutes << ext;
      QFont::insertSubstitutions(QLatin1String(AppFonts::themeFamily), substitutes);
    }
  }
}

// Registers each face with the toolkit, which reads every file whole. Returns the faces that
// could not be loaded.
QStringList registerEachFace(const QString& directory, const QStringList& names) {
  const QDir dir(directory);
  QStringList missing;
  QMap<QString, QString> families;
  for (const QString& name : names) {
    const int id = QFontDatabase::addApplicationFont(dir.filePath(name));
    if (id < 0) {
      missing << name;
      continue;
    }
    const QStringList filed = QFontDatabase::applicationFontFamilies(id);
    if (!filed.isEmpty()) families.insert(name, filed.first());
  }
  noteFaceFamilies(families);
  return missing;
}

// Hands the folder of faces to fontconfig, which keeps what it learns of them in its cache:
// from the second start on no face is read before it is drawn. True when every face is known
// to fontconfig and the toolkit lists the text family.
bool registerFacesFolder(const QString& folder, const QStringList& names) {
  const QByteArray path = QFile::encodeName(folder);
  if (!FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8*>(path.constData()))) {
    return false;
  }
  FcFontSet* set = FcConfigGetFonts(nullptr, FcSetApplication);
  if (!set) return false;
  QMap<QString, QString> families;
  for (int i = 0; i < set->nfont; ++i) {
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch ||
        FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch) {
      continue;
    }
    const QFileInfo info(QFile::decodeName(reinterpret_cast<const char*>(file)));
    if (info.absolutePath() != folder) continue;
    families.insert(info.fileName(), QString::fromUtf8(reinterpret_cast<const char*>(family)));
  }
  for (const QString& name : names) {
    if (!families.contains(name)) return false;
  }
  // The toolkit reads fontconfig's list once: when it has read it already, the folder's faces
  // are not in it.
  if (!QFontDatabase::families().contains(QLatin1String(AppFonts::textFamily))) return false;
  noteFaceFamilies(families);
  return true;
}

bool copyFacesNamed(const QString& directory, const QString& folder, const QStringList& names) {
  if (!QDir().mkpath(folder)) return false;
  const QDir from(directory);
  const QDir to(folder);
  for (const QString& name : names) {
    const QFileInfo source(from.filePath(name));
    if (!source.exists()) return false;
    const QFileInfo copy(to.filePath(name));
    const QDateTime stamp = source.lastModified();
    if (copy.exists() && copy.size() == source.size() &&
        (!stamp.isValid() || copy.lastModified() == stamp)) {
      continue;
    }
    QFile in(source.filePath());
    QSaveFile out(copy.filePath());
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) return false;
    const QByteArray bytes = in.readAll();
    if (out.write(bytes) != bytes.size() || !out.flush()) return false;
    // The copy carries its source's time: a changed face is copied again.
    if (stamp.isValid()) out.setFileTime(stamp, QFileDevice::FileModificationTime);
    if (!out.commit()) return false;
  }
  return true;
}

// Compiled-in faces are copied to `folder` once, for fontconfig to keep in its
// cache; where that cannot be, the toolkit reads each face. The faces not loaded.
QStringList registerFaces(const QString& directory, const QString& folder,
                          const QStringList& names) {
  const bool cached = directory.startsWith(QLatin1Char(':')) &&
                      copyFacesNamed(directory, folder, names) &&
                      registerFacesFolder(QDir(folder).absolutePath(), names);
  return cached ? QStringList() : registerEachFace(directory, names);
}

// False, with a line on the console, when faces are missing.
bool allLoaded(const QStringList& missing) {
  if (missing.isEmpty()) return true;
  logLine("fonts: " + missing.join(QStringLiteral(", ")).toStdString() +
          " not loaded, the system sans-serif font stands in");
  return false;
}

// The text family over the theme family, then the system's: the application's font. The
// theme's faces file themselves under longer names that start with its own; reading the list
// costs no font match (QFontInfo would load a face before the first frame). `themeToCome`: the
// theme's faces are registered after the first frame, and named now so that the font does not
// change then.
void setApplicationFont(bool themeToCome = false) {
  const QStringList available = QFontDatabase::families();
  QStringList chosen;
  if (available.contains(QLatin1String(AppFonts::textFamily))) {
    chosen << QLatin1String(AppFonts::textFamily);
  }
  if (themeToCome || std::any_of(available.begin(), available.end(), [](const QString& family) {
        return family.startsWith(QLatin1String(AppFonts::themeFamily));
      })) {
    chosen << QLatin1String(AppFonts::themeFamily);
  }
  chosen << QStringLiteral("sans-serif");
  QFont font = QApplication::font();
  if (font.families() == chosen) return;
  font.setFamilies(chosen);
  QApplication::setFont(font);
}

}  // namespace

const QStringList& AppFonts::firstFiles() {
  static const QStringList list = [] {
    QStringList names;
    for (int weight : {300, 400, 500, 600, 900}) {
      names << QStringLiteral("poppins-latin-%1-normal.ttf").arg(weight);
    }
    return names;
  }();
  return list;
}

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

QString AppFonts::facesFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/faces");
}

bool AppFonts::copyFaces(const QString& directory, const QString& folder) {
  return copyFacesNamed(directory, folder, files());
}

bool AppFonts::install(const QString& directory) {
  const QString key = QDir(directory).absolutePath();
  if (installedFrom().contains(key)) return true;
  QStringList missing;
  if (firstInstalledFrom().contains(key)) {
    // The toolkit has read fontconfig's list: it reads the other faces itself.
    QStringList rest;
    for (const QString& name : files()) {
      if (!firstFiles().contains(name)) rest << name;
    }
    missing = registerEachFace(directory, rest);
  } else {
    missing = registerFaces(directory, facesFolder(), files());
  }
  setApplicationFont();
  if (!allLoaded(missing)) return false;
  installedFrom().insert(key);
  return true;
}

bool AppFonts::installFirstFaces(const QString& directory) {
  const QString key = QDir(directory).absolutePath();
  if (installedFrom().contains(key) || firstInstalledFrom().contains(key)) return true;
  // A folder of their own: fontconfig registers every face of a folder it is given.
  const QStringList missing =
      registerFaces(directory, facesFolder() + QStringLiteral("-first"), firstFiles());
  setApplicationFont(true);
  if (!allLoaded(missing)) return false;
  firstInstalledFrom().insert(key);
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
