// Widgets of the controls that hold or frame others: group boxes, panels, radio groups, tab
// controls and their pages, the status bar and menu items.
#pragma once

#include <QAction>
#include <QGroupBox>
#include <QStatusBar>
#include <optional>
#include <vector>

#include "qt/binding.h"

class QAbstractButton;
class QButtonGroup;
class QFrame;
class QGridLayout;
class QLabel;
class QMenu;
class QScrollArea;
class QTabWidget;
class QToolButton;
class QToolBar;

namespace velnor::qt {

// A group box (QGroupBox with its caption as title) or a panel (a frame).
class BoxBinding : public Binding {
 public:
  // caption: the label that shows a panel's caption, if it has one.
  BoxBinding(tk::Control& c, QWidget* box, QLabel* caption = nullptr);
  void refreshValue() override;

 private:
  QLabel* caption_;
};

// A radio group: a titled box of radio buttons in `columns` columns, filled column by column.
class RadioGroupBinding : public Binding {
 public:
  RadioGroupBinding(tk::RadioGroup& c, QWidget* parent);
  QAbstractButton* button(int i) const;
  void refreshValue() override;

 private:
  void rebuildButtons();
  tk::RadioGroup& c_;
  QGroupBox* box_;
  QGridLayout* grid_;
  QButtonGroup* group_;
  std::vector<std::string> items_;
};

// A tab control: only the pages whose tab is visible are tabs of the QTabWidget. Its own tab bar
// is hidden: the tabs are buttons that wrap onto as many rows as the window's width needs, so
// that every page is one click away (a single row of twenty tabs hid some behind scroll arrows).
class TabControlBinding : public Binding {
 public:
  TabControlBinding(tk::TabControl& c, QWidget* parent);
  QTabWidget* tabs() const { return tabs_; }
  // The page area of the model page i (a scroll area), for its controls.
  void setPageWidget(int modelIndex, QWidget* page);
  int modelIndexOf(int qtIndex) const;
  int qtIndexOf(int modelIndex) const;
  void refreshValue() override;

 private:
  void rebuildTabButtons();
  tk::TabControl& c_;
  QTabWidget* tabs_;
  QWidget* tabRows_;
  std::vector<QToolButton*> tabButtons_;  // in tab order
  std::vector<QWidget*> pages_;
  std::vector<int> shown_;  // model indices of the tabs, in tab order
};

// A tab page: its tab is drawn by the tab control.
class TabPageBinding : public Binding {
 public:
  TabPageBinding(tk::TabPage& c, QWidget* page, TabControlBinding& tabs) : Binding(c, page, page), tabs_(tabs) {}
  void refreshValue() override { tabs_.refresh(); }

 protected:
  bool drawsVisibility() const override { return false; }

 private:
  TabControlBinding& tabs_;
};

class StatusBarBinding : public Binding {
 public:
  StatusBarBinding(tk::StatusBar& c, QStatusBar* bar);
  QLabel* panel(int i) const { return panels_.at(static_cast<size_t>(i)); }
  QLabel* note() const { return note_; }
  QLabel* line() const { return line_; }
  void refreshValue() override;

 private:
  void showNoteTone();

  tk::StatusBar& c_;
  std::optional<tk::StatusBar::Tone> toneShown_;
  std::vector<QLabel*> panels_;
  QLabel* note_ = nullptr;
  QLabel* line_ = nullptr;
  QAction *noteAction_ = nullptr, *lineAction_ = nullptr;
  QToolBar* noteRow_ = nullptr;  // the note's own row above the status bar (a main window's)
};

// A menu item: an action in its menu (a menu when it has items of its own).
class MenuItemBinding : public Binding {
 public:
  // key: the letter of the caption that reaches the item from the keyboard (none: null).
  MenuItemBinding(tk::MenuItem& c, QAction* action, QMenu* menu = nullptr, QChar key = {});
  QAction* action() const { return action_; }
  void refreshValue() override;

 protected:
  bool drawsVisibility() const override { return false; }

 private:
  QAction* action_;
  QChar key_;
};

}  // namespace velnor::qt
