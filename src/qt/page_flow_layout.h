// The layout of a tab page: its groups flow in declaration order on a grid of up to four
// columns that fits the page width. A group takes as many columns as it needs for its natural
// width, and at least its span, and is stretched to whole columns; it goes where those columns
// are free highest up, never above the group declared before it.
#pragma once

#include <QLayout>
#include <QList>

namespace velnor::qt {

class PageFlowLayout : public QLayout {
 public:
  explicit PageFlowLayout(QWidget* parent = nullptr, int columns = 4, int minColumnWidth = 170);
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
  int columns_;
  int minColumnWidth_;
};

}  // namespace velnor::qt
