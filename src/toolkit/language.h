// The few texts the tool shows in the person's language: the serial port's three message boxes
// and the file dialogs' filter. Their words as written in the code are the design's (Japanese);
// the window layer puts a translation in at start, chosen from the locale or --lang. With none,
// every text stays as written.
#pragma once

#include <functional>
#include <string>

namespace tk {

using Translator = std::function<std::string(const char* source)>;
void setTranslator(Translator t);
std::string translated(const char* source);

}  // namespace tk
