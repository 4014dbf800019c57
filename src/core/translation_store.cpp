/*
 * Looks texts up in named maps to find what to show, and installs the toolkit's own translation
 * files on the application. The shared store behind tr is filled on first use, and translate tries
 * the current locale, then the fallback, then gives the text back. The toolkit functions use
 * neither the store nor its locale: they keep their translators in a list of their own.
 */
#include "core/translation_store.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>
#include <vector>

#include "core/log.h"

namespace zelvora {

TranslationStore& TranslationStore::instance() {
  static TranslationStore store = [] {
    TranslationStore s;
    s.setTranslations(Languages::keys());
    s.setLocale(LocaleName::of("en", "US"));
    s.setFallbackLocale(LocaleName::of("en", "US"));
    return s;
  }();
  return store;
}

void TranslationStore::setTranslations(const Languages::Keys& keys) {
  maps_.clear();
  for (const auto& [name, entries] : keys) {
    Map map;
    // When a key occurs twice in one table, the later text wins.
    for (const auto& [key, text] : entries) map.insert_or_assign(key, text);
    maps_.emplace_back(name, std::move(map));
  }
}

const TranslationStore::Map* TranslationStore::mapNamed(std::string_view name) const {
  for (const auto& [n, map] : maps_) {
    if (n == name) return &map;
  }
  return nullptr;
}

const TranslationStore::Map* TranslationStore::lastMapOfLanguage(std::string_view language) const {
  const Map* found = nullptr;
  for (const auto& [n, map] : maps_) {
    // "en_US" gives "en"; a name without an underscore is compared whole, since substr then runs
    // to the end.
    const std::string_view head = std::string_view(n).substr(0, n.find('_'));
    if (head == language) found = &map;
  }
  return found;
}

const std::string* TranslationStore::lookup(const Map* map, std::string_view text) {
  if (map == nullptr) return nullptr;
  const auto it = map->find(std::string(text));
  return it == map->end() ? nullptr : &it->second;
}

std::string TranslationStore::translate(std::string_view text) const {
  // Without a current locale the fallback is not tried either.
  if (!locale_) return std::string(text);
  const std::string full = locale_->language + "_" + locale_->country;
  if (const auto* t = lookup(mapNamed(full), text)) return *t;
  // The search goes on text by text: one that "en_US" lacks can still come from the last "en" map.
  if (const auto* t = lookup(lastMapOfLanguage(locale_->language), text)) return *t;
  if (fallback_) {
    const std::string fallbackFull = fallback_->language + "_" + fallback_->country;
    if (const auto* t = lookup(mapNamed(fallbackFull), text)) return *t;
    if (const auto* t = lookup(mapNamed(fallback_->language), text)) return *t;
  }
  return std::string(text);
}

std::string tr(std::string_view text) { return TranslationStore::instance().translate(text); }

namespace {

std::vector<std::unique_ptr<QTranslator>>& installedToolkitTranslators() {
  static std::vector<std::unique_ptr<QTranslator>> installed;
  return installed;
}

}  // namespace

bool installToolkitTranslations(const QString& language, const QString& folder) {
  auto& installed = installedToolkitTranslators();
  // The application holds plain pointers to these translators, so they are taken off it before
  // clear() destroys them.
  for (const auto& t : installed) QCoreApplication::removeTranslator(t.get());
  installed.clear();
  bool any = false;
  for (const char* module : {"qtbase", "qtmultimedia"}) {
    auto translator = std::make_unique<QTranslator>();
    // A module whose file does not load is skipped and the other is still tried; one loaded file
    // is enough for true.
    if (!translator->load(QLocale(language), QString::fromLatin1(module), QStringLiteral("_"), folder)) continue;
    QCoreApplication::installTranslator(translator.get());
    // The list owns the translator, which must outlive this call because installing does not pass
    // ownership.
    installed.push_back(std::move(translator));
    any = true;
  }
  // English is the toolkit's own language: it needs no file.
  if (!any && language != QStringLiteral("en")) {
    logLine("No toolkit translations for " + language.toStdString() + " in " + folder.toStdString());
  }
  return any;
}

bool installToolkitTranslations() {
  return installToolkitTranslations(QStringLiteral("fr"),
                                    QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

}  // namespace zelvora
