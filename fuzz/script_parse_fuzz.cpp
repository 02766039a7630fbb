// Script text as a production line might hand it over (any bytes, any length): the parser must
// either accept it or name the first bad line, never crash, and a text it quotes for a message
// must tokenize back to itself.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "automation/script.h"

using namespace velnor::automation;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  ParsedScript parsed = parseScript(text);
  if (parsed.error) {
    if (parsed.error->line < 1 || parsed.error->message.empty()) abort();
  } else {
    int last = 0;
    for (const ScriptCommand& c : parsed.commands) {
      if (c.line <= last) abort();  // commands keep their line order
      last = c.line;
    }
  }

  // quoted() must round-trip through tokenize() for any text without a newline of its own.
  std::string plain;
  for (char c : text) {
    if (c != '\n' && c != '\r') plain.push_back(c);
  }
  std::vector<Token> tokens;
  std::string err;
  if (!tokenize(quoted(plain), tokens, err)) abort();
  if (tokens.size() != 1 || !tokens[0].quoted || tokens[0].text != plain) abort();
  return 0;
}
