/*
 * Reads and writes the text form of camera profiles. formatProfile writes the header comments,
 * then one PAGE/CONTROL = VALUE line per entry with a blank line at each page change, quoting
 * values through quoteValue. parseProfile goes the other way: it splits the lines, reads each
 * value with readValue and checks each entry against the settings table and against the form's
 * control through refusal. Comments count as header only before the first setting, and the first
 * fault stops parsing with its line number.
 */
#include "profiles/profile_file.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "profiles/profile_settings.h"
#include "toolkit/control.h"

namespace velnor::profiles {
namespace {

// An empty value is quoted so it can be read back, since readValue refuses a bare empty value; the
// other characters listed are ones the line syntax or readValue treat specially.
bool needsQuotes(const std::string& v) {
  if (v.empty()) return true;
  for (char c : v) {
    if (c == ' ' || c == '"' || c == '\\' || c == '\n' || c == '\t' || c == '#' || c == '=') return true;
  }
  return false;
}

// The whole string must be a decimal long: "12" gives 12 and "-3" gives -3, while "12a", "" or
// "+3" give nullopt.
std::optional<long> number(const std::string& v) {
  long n = 0;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (ec != std::errc() || p != v.data() + v.size() || v.empty()) return std::nullopt;
  return n;
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// The value after "=", bare or quoted; nullopt with the reason when it cannot be read.
std::optional<std::string> readValue(const std::string& raw, std::string& why) {
  // A bare value may not hold a blank or a quote. A quoted one ends at its first unescaped quote,
  // which must be the last character: "a b" in quotes gives a b, while "a" x fails.
  const std::string v = trim(raw);
  if (v.empty() || v[0] != '"') {
    if (v.empty()) {
      why = "no value after \"=\" (write \"\" for an empty text)";
      return std::nullopt;
    }
    if (v.find('"') != std::string::npos || v.find(' ') != std::string::npos) {
      why = "a value with blanks or quotes must be written in double quotes";
      return std::nullopt;
    }
    return v;
  }
  std::string out;
  for (size_t i = 1; i < v.size(); ++i) {
    char c = v[i];
    if (c == '"') {
      if (i + 1 != v.size()) {
        why = "text after the closing quote";
        return std::nullopt;
      }
      return out;
    }
    if (c == '\\') {
      // A backslash as the last character leaves the loop and is reported as a missing closing
      // quote.
      if (++i >= v.size()) break;
      switch (v[i]) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        default:
          why = std::string("unknown escape \\") + v[i];
          return std::nullopt;
      }
      continue;
    }
    out += c;
  }
  why = "no closing quote";
  return std::nullopt;
}

// Why the control cannot take the value, or "" when it can.
std::string refusal(const tk::Control& c, const std::string& v) {
  // The value must be a whole number inside lo..hi, both ends included.
  auto range = [&](long lo, long hi) -> std::string {
    auto n = number(v);
    if (!n) return "\"" + v + "\" is not a number";
    if (*n < lo || *n > hi) return v + " is outside " + std::to_string(lo) + ".." + std::to_string(hi);
    return {};
  };
  switch (c.kind()) {
    case tk::Kind::RadioGroup:
      // An item index runs from 0 to the item count minus one; with no items the range is 0..-1
      // and every value is refused.
      return range(0, static_cast<long>(static_cast<const tk::RadioGroup&>(c).items().size()) - 1);
    case tk::Kind::ComboBox:
      return range(0, static_cast<long>(static_cast<const tk::ComboBox&>(c).items().size()) - 1);
    case tk::Kind::CheckBox:
      return v == "0" || v == "1" ? "" : "a check box takes 1 or 0, not \"" + v + "\"";
    case tk::Kind::TrackBar: {
      auto& b = static_cast<const tk::TrackBar&>(c);
      return range(b.min(), b.max());
    }
    case tk::Kind::Edit: {
      auto& e = static_cast<const tk::Edit&>(c);
      // A maxLength of 0 or less means no length limit is checked.
      if (e.maxLength() > 0 && static_cast<int>(v.size()) > e.maxLength()) {
        return "\"" + v + "\" is longer than the " + std::to_string(e.maxLength()) + " characters the field takes";
      }
      if (!e.accepts(v)) return "the camera cannot take \"" + v + "\"";
      return {};
    }
    default:
      return std::string("a ") + tk::kindName(c.kind()) + " holds no setting";
  }
}

}  // namespace

// The inverse of readValue's quoted form: quote and backslash get a backslash and a newline
// becomes \n, while a tab or # stays as it is inside the quotes.
std::string quoteValue(const std::string& v) {
  if (!needsQuotes(v)) return v;
  std::string out = "\"";
  for (char c : v) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

std::string profileVersion(const Profile& p) {
  const std::string key = "camera version \"";
  for (const std::string& h : p.header) {
    // For a header line camera version "X" this returns X; the first such line wins.
    if (h.rfind(key, 0) == 0 && h.size() > key.size() && h.back() == '"') return h.substr(key.size(), h.size() - key.size() - 1);
  }
  return {};
}

std::string formatProfile(const Profile& p) {
  std::string out;
  for (const std::string& h : p.header) out += "# " + h + "\n";
  std::string page;
  for (const ProfileEntry& e : p.entries) {
    // page starts empty, so the first entry also gets a blank line, which sets it off from the
    // header.
    if (e.page != page) {
      out += "\n";
      page = e.page;
    }
    out += e.page + "/" + e.control + " = " + quoteValue(e.value) + "\n";
  }
  return out;
}

ParsedProfile parseProfile(const std::string& text, const tk::Form& form) {
  ParsedProfile r;
  Profile p;
  std::set<std::string> seen;
  int lineNo = 0;
  size_t pos = 0;
  auto fail = [&](const std::string& why) {
    r.error = "line " + std::to_string(lineNo) + ": " + why;
    return r;
  };
  if (text.find('\0') != std::string::npos) {
    lineNo = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(text.find('\0')), '\n'));
    return fail("a NUL byte: this is not a profile");
  }
  // The <= reads a last line that has no newline; a text ending in a newline yields one more empty
  // line, which is skipped.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = trim(text.substr(pos, end - pos));
    ++lineNo;
    pos = end + 1;
    if (line.empty()) continue;
    if (line[0] == '#') {
      // Comments after the first setting are skipped, not added to the header.
      if (p.entries.empty()) p.header.push_back(trim(line.substr(1)));
      continue;
    }
    const size_t eq = line.find('=');
    const size_t slash = line.find('/');
    // The slash must come before the =, so a / inside the value is never taken as the page
    // separator.
    if (eq == std::string::npos || slash == std::string::npos || slash > eq) {
      return fail("not a setting: write PAGE/CONTROL = VALUE");
    }
    ProfileEntry e;
    e.line = lineNo;
    e.page = trim(line.substr(0, slash));
    e.control = trim(line.substr(slash + 1, eq - slash - 1));
    std::string why;
    auto value = readValue(line.substr(eq + 1), why);
    if (!value) return fail(why);
    e.value = *value;
    const SettingsPage* home = pageOfSetting(e.control);
    const tk::Control* c = form.find(e.control);
    // An unknown control gets a more specific message when its page is a calibration page.
    if (!home || !c) {
      for (const std::string& cal : calibrationPages()) {
        if (cal == e.page) return fail("\"" + e.page + "\" holds calibration or raw access: a profile never writes it");
      }
      return fail("\"" + e.control + "\" is not a setting a profile holds");
    }
    // The page must be the one the settings table gives for the control.
    if (e.page != home->caption) return fail("\"" + e.control + "\" is on the page \"" + std::string(home->caption) + "\", not \"" + e.page + "\"");
    if (!seen.insert(e.control).second) return fail("\"" + e.control + "\" is set twice");
    if (std::string no = refusal(*c, e.value); !no.empty()) return fail(e.control + ": " + no);
    if (paddedText(e.control)) {
      const auto& edit = static_cast<const tk::Edit&>(*c);
      // A padded text shorter than the field is filled with blanks: "AB" in a 4-character field
      // becomes "AB  ".
      if (static_cast<int>(e.value.size()) < edit.maxLength()) e.value.resize(static_cast<size_t>(edit.maxLength()), ' ');
    }
    p.entries.push_back(std::move(e));
  }
  r.profile = std::move(p);
  return r;
}

}  // namespace velnor::profiles
