// The language of the serial port's message boxes and the file dialogs' filter: the design's
// Japanese for a Japanese locale, English for every other, or as --lang asks.
#pragma once

#include <QLocale>
#include <string>

namespace velnor::qt {

// "ja" for a Japanese locale, "en" for any other.
std::string languageOf(const QLocale& locale);
// Puts the words of lang ("ja" or "en") into those texts; false (nothing changed) for another.
bool useLanguage(const std::string& lang);

}  // namespace velnor::qt
