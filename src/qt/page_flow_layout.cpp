#include "qt/page_flow_layout.h"

#include <QWidget>
#include <algorithm>

namespace velnor::qt {

PageFlowLayout::PageFlowLayout(QWidget* parent, int columns, int minColumnWidth)
    : QLayout(parent), columns_(columns), minColumnWidth_(minColumnWidth) {
  setContentsMargins(6, 6, 6, 6);
  setSpacing(6);
}

PageFlowLayout::~PageFlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void PageFlowLayout::addWidget(QWidget* w, int span) {
  addChildWidget(w);
  entries_.append({new QWidgetItem(w), std::clamp(span, 1, columns_)});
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
  int w = columns_ * minColumnWidth_ + (columns_ - 1) * spacing();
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
  int width = std::max(area.width(), minColumnWidth_);
  int columns = std::clamp((width + sp) / (minColumnWidth_ + sp), 1, columns_);
  int unit = (width - (columns - 1) * sp) / columns;
  auto spanWidth = [&](int n) { return n * unit + (n - 1) * sp; };

  struct Placed {
    QLayoutItem* item;
    int x, width;
  };
  QList<Placed> row;
  int y = area.y(), col = 0, rowHeight = 0;
  auto heightOf = [](QLayoutItem* item, int w) {
    return item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height();
  };
  auto finishRow = [&] {
    if (row.isEmpty()) return;
    if (apply) {
      for (const Placed& p : row) p.item->setGeometry(QRect(p.x, y, p.width, rowHeight));
    }
    y += rowHeight + sp;
    row.clear();
    col = 0;
    rowHeight = 0;
  };

  for (const Entry& e : entries_) {
    if (e.item->isEmpty()) continue;  // hidden groups take no room
    int natural = std::max(e.item->sizeHint().width(), e.item->minimumSize().width());
    int need = std::max(e.span, (natural + sp + unit + sp - 1) / (unit + sp));
    need = std::min(need, columns);
    if (col + need > columns) finishRow();
    int w = std::max(spanWidth(need), e.item->minimumSize().width());
    row.append({e.item, area.x() + col * (unit + sp), w});
    rowHeight = std::max(rowHeight, heightOf(e.item, w));
    col += need;
  }
  finishRow();
  int used = y - area.y() - (y > area.y() ? sp : 0);
  QMargins m = contentsMargins();
  return used + m.top() + m.bottom();
}

}  // namespace velnor::qt
