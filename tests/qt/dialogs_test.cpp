#include <gtest/gtest.h>

#include "qt/qt_dialogs.h"

TEST(QtDialogs, FileFiltersBecomeQtNameFilters) {
  struct Case {
    const char* filter;
    const char* qt;
  };
  const Case cases[] = {
      // "*.*" means every file, also those without a dot.
      {"データ(*.dat)|*.dat|すべてのファイル|*.*", "データ(*.dat) (*.dat);;すべてのファイル (*)"},
      {"Text|*.txt;*.log", "Text (*.txt *.log)"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(velnor::qt::qtNameFilter(c.filter).toStdString(), c.qt) << c.filter;
}
