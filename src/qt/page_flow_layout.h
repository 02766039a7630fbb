// The layout of a tab page: its groups flow in declaration order on a grid of columns. A group
// takes as many columns as it needs for its natural width, and at least its span, and is
// stretched to whole columns; it goes where those columns are free highest up, never above the
// group declared before it.
//
// The grid has two arrangements, so the page stays put while the window is resized: the
// design's four columns, from the design width up to the wide width, where the groups only
// stretch (below the design width fewer columns flow); and, from the wide width (a 1366-pixel
// screen), eight narrower columns whose groups keep their width however wide the window grows.
#pragma once

#include <QLayout>
#include <QList>

namespace velnor::qt {

class PageFlowLayout : public QLayout {
 public:
  static constexpr int kColumns = 4, kWideColumns = 8;
  static constexpr int kColumnWidth = 172, kWideColumnWidth = 158;
  explicit PageFlowLayout(QWidget* parent = nullptr);
  ~PageFlowLayout() override;

  void addWidget(QWidget* w, int span);
  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(entries_.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

 private:
  int arrange(const QRect& rect, bool apply) const;
  struct Entry {
    QLayoutItem* item;
    int span;
  };
  QList<Entry> entries_;
};

}  // namespace velnor::qt
