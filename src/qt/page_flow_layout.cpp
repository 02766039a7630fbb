/*
 * Places a tab page's groups on a column grid with one routine, arrange, behind heightForWidth,
 * sizeHint and setGeometry. When apply is false arrange only measures; when true it also sets each
 * item's rectangle. Only the width and origin of the rectangle matter, so the height reported for
 * a width matches what setGeometry lays out at that width. Widgets added through addWidget get
 * their span clamped to 1..kColumns, items added through addItem get span 1, and the destructor
 * deletes every item still held.
 */
#include "qt/page_flow_layout.h"

#include <QWidget>
#include <algorithm>

namespace velnor::qt {

PageFlowLayout::PageFlowLayout(QWidget* parent) : QLayout(parent) {
  setContentsMargins(6, 6, 6, 6);
  setSpacing(6);
}

PageFlowLayout::~PageFlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void PageFlowLayout::addWidget(QWidget* w, int span) {
  addChildWidget(w);
  // The layout owns the new QWidgetItem until takeAt hands it out, and invalidate makes Qt ask for
  // sizes again.
  entries_.append({new QWidgetItem(w), std::clamp(span, 1, kColumns)});
  invalidate();
}

void PageFlowLayout::addItem(QLayoutItem* item) { entries_.append({item, 1}); }

QLayoutItem* PageFlowLayout::itemAt(int index) const {
  return index >= 0 && index < entries_.size() ? entries_[index].item : nullptr;
}

QLayoutItem* PageFlowLayout::takeAt(int index) {
  if (index < 0 || index >= entries_.size()) return nullptr;
  return entries_.takeAt(index).item;
}

int PageFlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize PageFlowLayout::minimumSize() const {
  QSize s;
  for (const Entry& e : entries_) {
    if (!e.item->isEmpty()) s = s.expandedTo(e.item->minimumSize());
  }
  QMargins m = contentsMargins();
  return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize PageFlowLayout::sizeHint() const {
  int w = kColumns * kColumnWidth + (kColumns - 1) * spacing();
  QMargins m = contentsMargins();
  w += m.left() + m.right();
  return {w, heightForWidth(w)};
}

void PageFlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

int PageFlowLayout::arrange(const QRect& rect, bool apply) const {
  QRect area = rect.marginsRemoved(contentsMargins());
  int sp = spacing();
  const int wideWidth = kWideColumns * kWideColumnWidth + (kWideColumns - 1) * sp;
  const bool wide = area.width() >= wideWidth;
  int width = wide ? wideWidth : std::max(area.width(), kColumnWidth);
  // With a 600-pixel area and spacing 6, wideWidth is 1306, so it is not wide: columns = 606 / 178
  // = 3, unit = (600 - 12) / 3 = 196 and countUnit = 172.
  int columns = wide ? kWideColumns : std::clamp((width + sp) / (kColumnWidth + sp), 1, kColumns);
  int unit = (width - (columns - 1) * sp) / columns;
  // The columns a group needs are counted at the narrowest width of its arrangement, so that a
  // wider window stretches the groups and never moves one.
  const int countUnit = wide ? kWideColumnWidth : std::min(unit, kColumnWidth);
  auto spanWidth = [&](int n) { return n * unit + (n - 1) * sp; };

  // Each group goes where the columns it needs are free highest up, but never above the group
  // before it, so the page still reads in declaration order from the top down.
  std::vector<int> bottom(static_cast<size_t>(columns), area.y());
  int previousTop = area.y();
  int end = area.y();
  for (const Entry& e : entries_) {
    if (e.item->isEmpty()) continue;  // hidden groups take no room
    int natural = std::max(e.item->sizeHint().width(), e.item->minimumSize().width());
    // Rounds up (natural + sp) / (countUnit + sp): a natural width of 300 gives 483 / 178 = 2
    // columns, since two 172-pixel columns plus spacing make 350.
    int need = std::max(e.span, (natural + sp + countUnit + sp - 1) / (countUnit + sp));
    need = std::min(need, columns);
    int bestColumn = 0, bestY = -1;
    for (int c = 0; c + need <= columns; ++c) {
      int y = previousTop;
      for (int k = c; k < c + need; ++k) y = std::max(y, bottom[static_cast<size_t>(k)]);
      // The strict comparison keeps the leftmost column when several start at the same height.
      if (bestY < 0 || y < bestY) {
        bestY = y;
        bestColumn = c;
      }
    }
    int w = std::max(spanWidth(need), e.item->minimumSize().width());
    int h = e.item->hasHeightForWidth() ? e.item->heightForWidth(w) : e.item->sizeHint().height();
    if (apply) e.item->setGeometry(QRect(area.x() + bestColumn * (unit + sp), bestY, w, h));
    // The spacing is added here, so the next group in these columns starts one gap below this one.
    for (int k = bestColumn; k < bestColumn + need; ++k) bottom[static_cast<size_t>(k)] = bestY + h + sp;
    previousTop = bestY;
    end = std::max(end, bestY + h);
  }
  QMargins m = contentsMargins();
  // The height is measured from the area's top and includes both vertical margins, so it does not
  // depend on the rectangle's y.
  return end - area.y() + m.top() + m.bottom();
}

}  // namespace velnor::qt
