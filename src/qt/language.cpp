/*
 * Maps a locale to "ja" or "en" and installs the toolkit's translator: none for Japanese, lookups
 * in a compiled Qt translation for English.
 */
#include "qt/language.h"

#include <QTranslator>

#include "toolkit/language.h"

namespace velnor::qt {

std::string languageOf(const QLocale& locale) { return locale.language() == QLocale::Japanese ? "ja" : "en"; }

bool useLanguage(const std::string& lang) {
  if (lang == "ja") {
    // The texts are written in Japanese: nothing to put in.
    tk::setTranslator(nullptr);
    return true;
  }
  if (lang != "en") return false;
  static QTranslator english;
  // Loaded only once; if loading fails, false is returned and the translator already in place
  // stays.
  if (english.isEmpty() && !english.load(QStringLiteral(":/i18n/velnor_en.qm"))) return false;
  tk::setTranslator([](const char* source) {
    const QString t = english.translate("velnor", source);
    return t.isEmpty() ? std::string(source) : t.toStdString();
  });
  return true;
}

}  // namespace velnor::qt
