/*
 * Builds the Qt widget for each control that holds no others, and the binding that ties it to the
 * model. makeLeafBinding picks the widget by the control's kind, sizes it from the layout hints
 * and wraps it in a cell that carries the layout caption. Each binding sends the person's actions
 * to the model through onUser, and refreshValue writes the model's state back into the widget.
 * While it does so, QSignalBlocker keeps the widget's own signals from reaching the model. Timers
 * get no widget, and any kind not listed is drawn as a label of its caption.
 */
#include "qt/leaf_bindings.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "qt/text.h"
#include "qt/wheel_guard.h"

namespace velnor::qt {
namespace {

class ButtonBinding : public Binding {
 public:
  ButtonBinding(tk::Button& c, QPushButton* w, QWidget* cell) : Binding(c, cell, w), w_(w) {
    onUser(w, &QPushButton::clicked, [&c](bool) { c.userClick(); });
  }
  void refreshValue() override {
    // Blocked while the caption is written, so no signal raised by the refresh reaches the model
    // as if the person had acted.
    QSignalBlocker b(w_);
    w_->setText(q(control_.caption()));
  }

 private:
  QPushButton* w_;
};

class LabelBinding : public Binding {
 public:
  LabelBinding(tk::Control& c, QLabel* w, QWidget* cell) : Binding(c, cell, w), w_(w) {}
  void refreshValue() override { w_->setText(q(control_.caption())); }

 private:
  QLabel* w_;
};

class CheckBoxBinding : public Binding {
 public:
  CheckBoxBinding(tk::CheckBox& c, QCheckBox* w, QWidget* cell) : Binding(c, cell, w), c_(c), w_(w) {
    onUser(w, &QCheckBox::clicked, [&c](bool) { c.userClick(); });
  }
  void refreshValue() override {
    QSignalBlocker b(w_);
    w_->setText(q(c_.caption()));
    w_->setChecked(c_.checked());
  }

 private:
  tk::CheckBox& c_;
  QCheckBox* w_;
};

class RadioButtonBinding : public Binding {
 public:
  RadioButtonBinding(tk::RadioButton& c, QRadioButton* w, QWidget* cell) : Binding(c, cell, w), c_(c), w_(w) {
    // The model unchecks the siblings; Qt must not do it on its own.
    w->setAutoExclusive(false);
    // clicked comes only from the person, not from setChecked, so the model hears only real
    // choices.
    onUser(w, &QRadioButton::clicked, [&c](bool) { c.userClick(); });
  }
  void refreshValue() override {
    QSignalBlocker b(w_);
    w_->setText(q(c_.caption()));
    w_->setChecked(c_.checked());
  }

 private:
  tk::RadioButton& c_;
  QRadioButton* w_;
};

class TrackBarBinding : public Binding {
 public:
  TrackBarBinding(tk::TrackBar& c, QSlider* w, QLabel* value, QWidget* cell)
      : Binding(c, cell, w), c_(c), w_(w), value_(value) {
    // valueChanged also fires for keys and dragging; values written by refreshValue are blocked,
    // so only the person's moves reach userSlide.
    onUser(w, &QSlider::valueChanged, [&c](int v) { c.userSlide(v); });
  }
  void refreshValue() override {
    QSignalBlocker b(w_);
    // The range is set before the value, so the position is not clamped to a stale range.
    w_->setRange(c_.min(), c_.max());
    // A page step is a tenth of the range, at least 1: 0..255 gives 25, and 0..5 gives 0, which
    // becomes 1.
    w_->setPageStep(std::max(1, (c_.max() - c_.min()) / 10));
    w_->setValue(c_.position());
    value_->setText(QString::number(c_.position()));
  }

 private:
  tk::TrackBar& c_;
  QSlider* w_;
  QLabel* value_;
};

// The widget property that tells a marked edit, for the view and its tests.
constexpr const char* kInvalid = "velnorInvalid";

// Why an edit is framed red: the characters in it the camera cannot take, each named once.
QString whyMarked(const tk::Edit& e) {
  QStringList refused;
  const QString text = q(e.text());
  // Walks the text one character at a time, trying each one alone against the edit's rule.
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A character beyond ASCII is one character, however many bytes it takes.
    const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    // A high surrogate at the very end, with no partner, is taken alone (n is 1).
    const QString one = text.mid(i, n);
    i += n - 1;
    const QString shown = QLatin1Char('"') + one + QLatin1Char('"');
    // Each refused character is quoted and listed once: in "x%%" with "%" refused, the list is
    // just "%" in quotes.
    if (!e.accepts(one.toStdString()) && !refused.contains(shown)) refused << shown;
  }
  // The text is marked, yet no single character is refused on its own, so no character can be
  // named.
  if (refused.isEmpty()) return QStringLiteral("Red frame: the camera cannot take this text, so it is not sent as typed");
  return QStringLiteral("Red frame: the camera cannot take %1 here, so the text is not sent as typed")
      .arg(refused.join(QStringLiteral(", ")));
}

class EditBinding : public Binding {
 public:
  EditBinding(tk::Edit& c, QLineEdit* w, QWidget* cell) : Binding(c, cell, w), c_(c), w_(w) {
    // textEdited comes from the person only; a text set from code raises nothing here.
    onUser(w, &QLineEdit::textEdited, [&c](const QString& t) { c.userEditText(t.toStdString()); });
    onUser(w, &QLineEdit::returnPressed, [&c] { c.userEnter(); });
  }
  void refreshValue() override {
    QSignalBlocker b(w_);
    w_->setReadOnly(c_.readOnly());
    // A value the camera cannot take gets a red frame; restyling only on a change keeps the
    // widget from being re-polished at every keystroke.
    const bool marked = c_.invalid();
    if (w_->property(kInvalid).toBool() != marked) {
      w_->setProperty(kInvalid, marked);
      w_->setStyleSheet(marked ? QStringLiteral("QLineEdit { border: 2px solid #d00000; }") : QString());
    }
    // Done on every refresh; it returns at once when the explanation has not changed.
    showWhyMarked(marked);
    // Equal text is left alone, which keeps the person's cursor where it is.
    QString t = q(c_.text());
    // The limit holds for typing only: a longer text set from code is shown whole.
    w_->setMaxLength(c_.maxLength() > 0 ? std::max<int>(c_.maxLength(), static_cast<int>(t.size())) : 32767);
    // Rewriting an equal text would move the person's cursor.
    if (w_->text() != t) w_->setText(t);
  }

 private:
  // The red frame explains itself on hover: a line of the tooltip names what the field cannot
  // take, and goes when the text is right again.
  void showWhyMarked(bool marked) {
    // why stays empty when the edit is not marked, so the earlier line is removed and none is
    // added.
    QString why;
    if (marked) why = whyMarked(c_);
    if (why == shownWhy_) return;
    // The tooltip is edited line by line, so the setting's name and other lines set elsewhere are
    // kept.
    QStringList lines = w_->toolTip().split('\n', Qt::SkipEmptyParts);
    if (!shownWhy_.isEmpty()) lines.removeAll(shownWhy_);
    // Right under the setting's name, above a note that the setting is not read yet.
    if (!why.isEmpty()) lines.insert(std::min<qsizetype>(1, lines.size()), why);
    w_->setToolTip(lines.join('\n'));
    // Remembered so the next call can find and remove exactly this line.
    shownWhy_ = why;
  }

  tk::Edit& c_;
  QLineEdit* w_;
  QString shownWhy_;
};

// Two small arrow buttons, one above the other.
QWidget* arrowPair(QWidget* parent, QToolButton** up, QToolButton** down) {
  auto* box = new QWidget(parent);
  auto* l = new QVBoxLayout(box);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  // The same steps build both buttons, the up arrow first, so it sits on top.
  for (auto [button, arrow] : {std::pair{up, Qt::UpArrow}, std::pair{down, Qt::DownArrow}}) {
    *button = new QToolButton(box);
    (*button)->setArrowType(arrow);
    (*button)->setFixedSize(18, 11);
    (*button)->setFocusPolicy(Qt::NoFocus);
    l->addWidget(*button);
  }
  return box;
}

// Forwards each arrow's click to the model's userUp or userDown; this binding has no refreshValue
// of its own.
template <class C>
class ArrowsBinding : public Binding {
 public:
  ArrowsBinding(C& c, QWidget* w, QToolButton* up, QToolButton* down, QWidget* cell) : Binding(c, cell, w) {
    onUser(up, &QToolButton::clicked, [&c](bool) { c.userUp(); });
    onUser(down, &QToolButton::clicked, [&c](bool) { c.userDown(); });
  }
};

class ComboBoxBinding : public Binding {
 public:
  ComboBoxBinding(tk::ComboBox& c, QComboBox* w, QWidget* cell) : Binding(c, cell, w), c_(c), w_(w) {
    // activated: the person picked an item (also the current one; the model ignores that).
    onUser(w, &QComboBox::activated, [&c](int i) { c.userSelect(i); });
  }
  void refreshValue() override {
    QSignalBlocker b(w_);
    // The list is rebuilt only when its texts differ, since clear() drops the current item and
    // rebuilding on every refresh would churn the popup.
    QStringList items = qlist(c_.items());
    QStringList shown;
    for (int i = 0; i < w_->count(); ++i) shown << w_->itemText(i);
    if (shown != items) {
      w_->clear();
      w_->addItems(items);
    }
    // Set on every refresh, so the shown item always follows the model even when the list was left
    // as it was.
    w_->setCurrentIndex(c_.itemIndex());
  }

 private:
  tk::ComboBox& c_;
  QComboBox* w_;
};

class MemoBinding : public Binding {
 public:
  MemoBinding(tk::Memo& c, QPlainTextEdit* w, QWidget* cell) : Binding(c, cell, w), c_(c), w_(w) {}
  void refreshValue() override {
    QSignalBlocker b(w_);
    QString t = q(c_.valueText());
    // An unchanged log keeps the person's scroll position; a changed one jumps to the bottom,
    // where the newest lines are.
    if (w_->toPlainText() == t) return;
    w_->setPlainText(t);
    w_->verticalScrollBar()->setValue(w_->verticalScrollBar()->maximum());
  }

 private:
  tk::Memo& c_;
  QPlainTextEdit* w_;
};

class ProgressBarBinding : public Binding {
 public:
  ProgressBarBinding(tk::ProgressBar& c, QProgressBar* w, QWidget* cell) : Binding(c, cell, w), c_(c), w_(w) {}
  void refreshValue() override {
    w_->setRange(c_.min(), c_.max());
    w_->setValue(c_.position());
  }

 private:
  tk::ProgressBar& c_;
  QProgressBar* w_;
};

// A row holding the control's layout caption and its widgets; the control's own widget alone
// when it has no caption and nothing beside it.
QWidget* cellFor(tk::Control& c, QWidget* parent, std::initializer_list<QWidget*> widgets) {
  // Without a caption, a single widget is its own cell and keeps the parent it was made with.
  if (c.layout.label.empty() && widgets.size() == 1) return *widgets.begin();
  auto* cell = new QWidget(parent);
  auto* l = new QHBoxLayout(cell);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(4);
  if (!c.layout.label.empty()) {
    auto* caption = new QLabel(q(c.layout.label), cell);
    QFont f = caption->font();
    // The layout caption is drawn at nine tenths of the widget's font size.
    f.setPointSizeF(f.pointSizeF() * 0.9);
    caption->setFont(f);
    l->addWidget(caption);
  }
  for (QWidget* w : widgets) {
    // Reparented into the row, so the row's layout owns and places each widget.
    w->setParent(cell);
    l->addWidget(w);
  }
  return cell;
}

void applyFont(tk::Control& c, QWidget* w) {
  if (c.layout.fixedPitch) w->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
}

void applyWidth(tk::Control& c, QWidget* w, int fallback = 0) {
  // A layout width wins over the fallback; when both are 0 the widget keeps its natural width.
  int width = c.layout.width > 0 ? c.layout.width : fallback;
  if (width > 0) w->setFixedWidth(width);
}

}  // namespace

std::unique_ptr<Binding> makeLeafBinding(tk::Control& c, QWidget* parent) {
  switch (c.kind()) {
    case tk::Kind::Button: {
      auto* w = new QPushButton(parent);
      applyWidth(c, w);
      return std::make_unique<ButtonBinding>(static_cast<tk::Button&>(c), w, cellFor(c, parent, {w}));
    }
    case tk::Kind::CheckBox: {
      auto* w = new QCheckBox(parent);
      applyWidth(c, w);
      return std::make_unique<CheckBoxBinding>(static_cast<tk::CheckBox&>(c), w, cellFor(c, parent, {w}));
    }
    case tk::Kind::RadioButton: {
      auto* w = new QRadioButton(parent);
      applyWidth(c, w);
      return std::make_unique<RadioButtonBinding>(static_cast<tk::RadioButton&>(c), w, cellFor(c, parent, {w}));
    }
    case tk::Kind::TrackBar: {
      auto* w = new QSlider(Qt::Horizontal, parent);
      WheelGuard::install(w);
      w->setMinimumWidth(c.layout.width > 0 ? c.layout.width : 120);
      auto* value = new QLabel(parent);
      // Wide enough for a sign and five digits, so the row does not shift as the number grows or
      // shrinks.
      value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("-00000")));
      value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      return std::make_unique<TrackBarBinding>(static_cast<tk::TrackBar&>(c), w, value, cellFor(c, parent, {w, value}));
    }
    case tk::Kind::Edit: {
      auto& e = static_cast<tk::Edit&>(c);
      auto* w = new QLineEdit(parent);
      // The width fits the longest allowed text plus two characters: maxLength 4 gives six
      // zero-widths plus 8 pixels, 100 is capped at 40, and no limit gives 8.
      int chars = e.maxLength() > 0 ? std::min(e.maxLength(), 40) : 8;
      applyWidth(c, w, w->fontMetrics().horizontalAdvance(QString(chars + 2, QChar('0'))) + 8);
      return std::make_unique<EditBinding>(e, w, cellFor(c, parent, {w}));
    }
    case tk::Kind::UpDown:
    case tk::Kind::SpinButton: {
      QToolButton *up, *down;
      QWidget* w = arrowPair(parent, &up, &down);
      // For both kinds, the pair of arrows is what the layout places.
      QWidget* cell = cellFor(c, parent, {w});
      if (c.kind() == tk::Kind::UpDown) {
        return std::make_unique<ArrowsBinding<tk::UpDown>>(static_cast<tk::UpDown&>(c), w, up, down, cell);
      }
      return std::make_unique<ArrowsBinding<tk::SpinButton>>(static_cast<tk::SpinButton&>(c), w, up, down, cell);
    }
    case tk::Kind::ComboBox: {
      auto* w = new QComboBox(parent);
      WheelGuard::install(w);
      applyFont(c, w);
      applyWidth(c, w);
      return std::make_unique<ComboBoxBinding>(static_cast<tk::ComboBox&>(c), w, cellFor(c, parent, {w}));
    }
    case tk::Kind::Memo: {
      auto* w = new QPlainTextEdit(parent);
      w->setReadOnly(true);
      w->setMinimumHeight(80);
      applyWidth(c, w);
      applyFont(c, w);
      return std::make_unique<MemoBinding>(static_cast<tk::Memo&>(c), w, cellFor(c, parent, {w}));
    }
    case tk::Kind::ProgressBar: {
      auto* w = new QProgressBar(parent);
      w->setMinimumWidth(c.layout.width > 0 ? c.layout.width : 120);
      return std::make_unique<ProgressBarBinding>(static_cast<tk::ProgressBar&>(c), w, cellFor(c, parent, {w}));
    }
    // A timer has no widget; the null result makes the builder place nothing for it.
    case tk::Kind::Timer:
      return nullptr;
    // Any other kind shows its caption as a label that the person cannot change.
    default: {
      auto* w = new QLabel(parent);
      applyWidth(c, w);
      applyFont(c, w);
      return std::make_unique<LabelBinding>(c, w, cellFor(c, parent, {w}));
    }
  }
}

}  // namespace velnor::qt
