/*
 * Lays out items left to right in insertion order, and starts a new line when the next item would
 * cross the right edge. arrange walks the items in two cases: setGeometry uses it to place them,
 * and heightForWidth uses it with apply false only to measure the height the wrapped lines need.
 * sizeHint asks for one unwrapped line, while minimumSize asks only for the widest single item, so
 * the parent can shrink the layout until it wraps. Items that fail takesRoom are skipped by every
 * measure and are never placed.
 */
#include "qt/row_flow_layout.h"

#include <QWidget>
#include <algorithm>

namespace velnor::qt {
namespace {

// Hidden controls, and units whose controls are all hidden, take no room.
bool takesRoom(QLayoutItem* item) { return !item->isEmpty() && item->sizeHint().width() > 0; }

}  // namespace

RowFlowLayout::RowFlowLayout(QWidget* parent) : QLayout(parent) {
  setContentsMargins(0, 0, 0, 0);
  setSpacing(4);
}

// The layout owns its items: takeAt removes each one from items_, and the loop deletes it until
// takeAt returns null.
RowFlowLayout::~RowFlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void RowFlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* RowFlowLayout::itemAt(int index) const {
  return index >= 0 && index < items_.size() ? items_[index] : nullptr;
}

QLayoutItem* RowFlowLayout::takeAt(int index) {
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int RowFlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize RowFlowLayout::minimumSize() const {
  QSize s;
  for (QLayoutItem* item : items_) {
    if (takesRoom(item)) s = s.expandedTo(item->minimumSize());
  }
  QMargins m = contentsMargins();
  return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize RowFlowLayout::sizeHint() const {
  int w = 0, h = 0;
  for (QLayoutItem* item : items_) {
    if (!takesRoom(item)) continue;
    if (w > 0) w += spacing();
    w += item->sizeHint().width();
    h = std::max(h, item->sizeHint().height());
  }
  QMargins m = contentsMargins();
  return {w + m.left() + m.right(), h + m.top() + m.bottom()};
}

void RowFlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

int RowFlowLayout::arrange(const QRect& rect, bool apply) const {
  QRect area = rect.marginsRemoved(contentsMargins());
  int sp = spacing();
  int x = area.x(), y = area.y(), lineHeight = 0;
  struct Placed {
    QLayoutItem* item;
    int x;
  };
  QList<Placed> line;
  auto finishLine = [&] {
    if (apply) {
      for (const Placed& p : line) {
        QSize s = p.item->sizeHint();
        int top = (p.item->alignment() & Qt::AlignTop) ? y : y + (lineHeight - s.height()) / 2;
        p.item->setGeometry(QRect(p.x, top, s.width(), s.height()));
      }
    }
    y += lineHeight + sp;
    x = area.x();
    lineHeight = 0;
    line.clear();
  };
  for (QLayoutItem* item : items_) {
    if (!takesRoom(item)) continue;
    QSize s = item->sizeHint();
    // An item is moved down only when the line already holds one, so an item wider than the area
    // still gets a line of its own and never leaves an empty line above it.
    if (!line.isEmpty() && x + s.width() > area.x() + area.width()) finishLine();
    line.append({item, x});
    x += s.width() + sp;
    lineHeight = std::max(lineHeight, s.height());
  }
  if (!line.isEmpty()) finishLine();
  int used = y > area.y() ? y - sp - area.y() : 0;
  QMargins m = contentsMargins();
  return used + m.top() + m.bottom();
}

}  // namespace velnor::qt
