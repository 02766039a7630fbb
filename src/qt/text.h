// Text between the model (UTF-8 std::string) and Qt.
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace velnor::qt {

inline QString q(const std::string& s) { return QString::fromStdString(s); }

inline QStringList qlist(const std::vector<std::string>& v) {
  QStringList out;
  for (const auto& s : v) out << q(s);
  return out;
}

// Menus are reached from the keyboard by an underlined letter of their caption; Qt marks it with
// a '&' in the text, so a caption's own '&' is doubled. The caption's words stay as they are.
// The key: the first word start not taken by a sibling, else any such letter or digit; none when
// every one is taken.
inline QChar pickAccessKey(const std::string& caption, QString& taken) {
  const QString c = q(caption);
  auto free = [&](int i) { return c[i].isLetterOrNumber() && !taken.contains(c[i].toLower()); };
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < c.size(); ++i) {
      const bool wordStart = i == 0 || !c[i - 1].isLetterOrNumber();
      if ((pass == 1 || wordStart) && free(i)) {
        taken += c[i].toLower();
        return c[i];
      }
    }
  }
  return {};
}

// The caption with its access key marked, case aside: where it starts a word, else where it
// first stands.
inline QString withAccessKey(const std::string& caption, QChar key) {
  QString c = q(caption);
  c.replace(QLatin1Char('&'), QStringLiteral("&&"));
  if (key.isNull()) return c;
  int at = -1;
  for (int i = 0; i < c.size() && at < 0; ++i) {
    if (c[i].toLower() == key.toLower() && (i == 0 || !c[i - 1].isLetterOrNumber())) at = i;
  }
  if (at < 0) at = c.indexOf(key, 0, Qt::CaseInsensitive);
  if (at >= 0) c.insert(at, QLatin1Char('&'));
  return c;
}

// The caption as the user reads it: the access key's mark taken out, a doubled '&' made one.
inline QString withoutAccessKey(const QString& text) {
  QString out;
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

}  // namespace velnor::qt
