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

}  // namespace velnor::qt
