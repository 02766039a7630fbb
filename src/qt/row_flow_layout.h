// One row of controls inside a group or panel: left to right in declaration order, wrapping
// onto another line only when the row is wider than its group can be.
#pragma once

#include <QLayout>
#include <QList>

namespace velnor::qt {

class RowFlowLayout : public QLayout {
 public:
  explicit RowFlowLayout(QWidget* parent = nullptr);
  ~RowFlowLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(items_.size()); }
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
  QList<QLayoutItem*> items_;
};

}  // namespace velnor::qt
