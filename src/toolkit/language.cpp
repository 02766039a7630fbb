/*
 * Holds one process-wide translator; translated() runs a text through it, or returns it unchanged
 * when none is set.
 */
#include "toolkit/language.h"

namespace tk {
namespace {

Translator& current() {
  static Translator t;
  return t;
}

}  // namespace

void setTranslator(Translator t) { current() = std::move(t); }

std::string translated(const char* source) {
  const Translator& t = current();
  return t ? t(source) : std::string(source);
}

}  // namespace tk
