#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/languages.h"
#include "core/locale_name.h"

namespace zelvora {

// Holds the translation maps with the current and fallback locales and turns
// a French text into the text to show.
class TranslationStore {
 public:
  // The process-wide store: the Languages table, locale and fallback en_US.
  static TranslationStore& instance();

  // An empty store: no maps, no locale.
  TranslationStore() = default;

  void setTranslations(const Languages::Keys& keys);
  void setLocale(std::optional<LocaleName> locale) { locale_ = std::move(locale); }
  void setFallbackLocale(std::optional<LocaleName> locale) { fallback_ = std::move(locale); }
  const std::optional<LocaleName>& locale() const { return locale_; }
  const std::optional<LocaleName>& fallbackLocale() const { return fallback_; }

  // The current locale's map's text when it has `text`: first the map named
  // "<language>_<country>", then the last map of the locale's language; then
  // the same with the fallback locale ("<language>_<country>", then the map
  // named "<language>"); else `text` itself.
  std::string translate(std::string_view text) const;

 private:
  using Map = std::unordered_map<std::string, std::string>;

  const Map* mapNamed(std::string_view name) const;
  const Map* lastMapOfLanguage(std::string_view language) const;
  static const std::string* lookup(const Map* map, std::string_view text);

  std::vector<std::pair<std::string, Map>> maps_;
  std::optional<LocaleName> locale_;
  std::optional<LocaleName> fallback_;
};

// TranslationStore::instance().translate(text).
std::string tr(std::string_view text);

// The toolkit's own texts (dialog buttons, file dialogs, edit menus) in
// French, like every text of the program, whatever the system's language: the
// toolkit's French translation files ("qtbase_fr.qm"...) from the system's
// translations folder, installed on the application. Installing again
// replaces the earlier ones. False when there is no such file.
bool installToolkitTranslations();
// The same for a language code ("fr") and a folder, for tests.
bool installToolkitTranslations(const QString& language, const QString& folder);

}  // namespace zelvora
