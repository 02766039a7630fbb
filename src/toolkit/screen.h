// The screen cursor: the hourglass while a command is outstanding, the arrow otherwise.
#pragma once

#include <functional>

namespace tk {

enum class Cursor { Default, Hourglass };

class Screen {
 public:
  Cursor cursor() const { return cursor_; }
  void setCursor(Cursor c) {
    if (c == cursor_) return;
    cursor_ = c;
    if (onChange) onChange();
  }
  std::function<void()> onChange;

 private:
  Cursor cursor_ = Cursor::Default;
};

}  // namespace tk
