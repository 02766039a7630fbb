// Where the keyboard focus goes when the window moves it itself, as a desktop tool does: never
// into a control the person did not choose.
#pragma once

#include <QWidget>

namespace velnor::qt {

// The first control inside `area` that Tab stops at, in the order Tab walks (the order the
// controls are declared, which is the page's reading order); null when there is none.
inline QWidget* firstTabStop(QWidget* area) {
  for (QWidget* w = area->nextInFocusChain(); w && w != area; w = w->nextInFocusChain()) {
    if (area->isAncestorOf(w) && w->isVisibleTo(area) && w->isEnabled() && !w->focusProxy() &&
        (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
      return w;
    }
  }
  return nullptr;
}

// A page that is shown takes the focus itself, not one of its controls: no key reaches a setting
// unasked (the arrow keys scroll the page), and Tab goes on to the page's first control.
inline void restOnPage(QWidget* page) {
  if (page && page->isEnabled()) page->setFocus(Qt::OtherFocusReason);
}

}  // namespace velnor::qt
