// The view obeys the event rule: model changes redraw widgets without a second event, and a
// person's gesture on a widget raises exactly one model event.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QWheelEvent>

#include "qt/container_bindings.h"
#include "qt/form_view.h"
#include "toolkit/control.h"
#include "toolkit/virtual_clock.h"

namespace {

struct TestForm {
  tk::VirtualClock clock;
  tk::Form form{"FormT", "Test", 400, 300, &clock};
  tk::GroupBox& group = form.add<tk::GroupBox>("Group", "Group");
  tk::RadioGroup& radio = group.add<tk::RadioGroup>("Radio", "Mode", std::vector<std::string>{"A", "B", "C"}, 2, 0);
  tk::TrackBar& bar = group.add<tk::TrackBar>("Bar", 0, 10, 0);
  tk::Edit& edit = group.add<tk::Edit>("Edit", "", 4);
  tk::CheckBox& check = group.add<tk::CheckBox>("Check", "On");
  tk::ComboBox& combo = group.add<tk::ComboBox>("Combo", std::vector<std::string>{"x", "y", "z"}, 0);
  tk::Edit& buddy = group.add<tk::Edit>("Buddy", "5");
  tk::UpDown& upDown = group.add<tk::UpDown>("UpDown", 0, 9, 5, &buddy);
  tk::Button& button = group.add<tk::Button>("Button", "Go");
  tk::RadioButton& rb1 = group.add<tk::RadioButton>("Rb1", "one", true);
  tk::RadioButton& rb2 = group.add<tk::RadioButton>("Rb2", "two");
  tk::Panel& pagesPanel = form.add<tk::Panel>("PagesPanel");
  tk::TabControl& tabs = pagesPanel.add<tk::TabControl>("Tabs");

  std::map<std::string, int> events;

  TestForm() {
    tabs.addPage("PageA", "A");
    tabs.addPage("PageB", "B").setTabVisible(false);
    tabs.addPage("PageC", "C");
    radio.onClick = [this] { ++events["Radio"]; };
    bar.onChange = [this] { ++events["Bar"]; };
    edit.onChange = [this] { ++events["Edit"]; };
    check.onClick = [this] { ++events["Check"]; };
    combo.onChange = [this] { ++events["Combo"]; };
    buddy.onChange = [this] { ++events["Buddy"]; };
    upDown.onClick = [this](bool) { ++events["UpDown"]; };
    button.onClick = [this] { ++events["Button"]; };
    rb1.onClick = [this] { ++events["Rb1"]; };
    rb2.onClick = [this] { ++events["Rb2"]; };
    tabs.onChange = [this] { ++events["Tabs"]; };
    form.show();
  }
};

class ViewEventRule : public ::testing::Test {
 protected:
  TestForm f;
  velnor::qt::FormView view{f.form, false};

  template <class W>
  W* widget(const tk::Control& c) {
    auto* w = qobject_cast<W*>(view.binding(c)->widget());
    EXPECT_NE(w, nullptr) << c.name();
    return w;
  }
  QAbstractButton* radioItem(int i) {
    return static_cast<velnor::qt::RadioGroupBinding*>(view.binding(f.radio))->button(i);
  }
  QTabWidget* tabs() { return widget<QTabWidget>(f.tabs); }
  void type(QWidget* w, Qt::Key key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
  }
};

TEST_F(ViewEventRule, ModelChangesRedrawWidgetsAndRaiseOneEvent) {
  struct Case {
    const char* event;
    std::function<void()> set;
    std::function<bool()> widgetShows;
  };
  const Case cases[] = {
      {"Radio", [&] { f.radio.setItemIndex(2); }, [&] { return radioItem(2)->isChecked() && !radioItem(0)->isChecked(); }},
      {"Bar", [&] { f.bar.setPosition(7); }, [&] { return widget<QSlider>(f.bar)->value() == 7; }},
      {"Edit", [&] { f.edit.setText("1A"); }, [&] { return widget<QLineEdit>(f.edit)->text() == "1A"; }},
      {"Check", [&] { f.check.setChecked(true); }, [&] { return widget<QCheckBox>(f.check)->isChecked(); }},
      // An up-down rewrites its buddy (the edit's change) but raises no click of its own.
      {"Buddy", [&] { f.upDown.setPosition(8); }, [&] { return widget<QLineEdit>(f.buddy)->text() == "8"; }},
  };
  for (const Case& c : cases) {
    f.events.clear();
    c.set();
    QApplication::processEvents();
    EXPECT_TRUE(c.widgetShows()) << c.event;
    EXPECT_EQ(f.events, (std::map<std::string, int>{{c.event, 1}})) << c.event;
  }
  // A combo box set from code raises nothing at all.
  f.events.clear();
  f.combo.setItemIndex(2);
  QApplication::processEvents();
  EXPECT_EQ(widget<QComboBox>(f.combo)->currentIndex(), 2);
  EXPECT_TRUE(f.events.empty());
}

TEST_F(ViewEventRule, GesturesRaiseExactlyOneModelEvent) {
  struct Case {
    const char* event;
    std::function<void()> gesture;
    std::function<bool()> modelShows;
  };
  const Case cases[] = {
      {"Radio", [&] { radioItem(1)->click(); }, [&] { return f.radio.itemIndex() == 1; }},
      {"Bar", [&] { widget<QSlider>(f.bar)->triggerAction(QAbstractSlider::SliderSingleStepAdd); },
       [&] { return f.bar.position() == 1; }},
      {"Edit", [&] { type(widget<QLineEdit>(f.edit), Qt::Key_A, "A"); }, [&] { return f.edit.text() == "A"; }},
      {"Check", [&] { widget<QCheckBox>(f.check)->click(); }, [&] { return f.check.checked(); }},
      {"Combo", [&] { type(widget<QComboBox>(f.combo), Qt::Key_Down); }, [&] { return f.combo.itemIndex() == 1; }},
      {"Button", [&] { widget<QPushButton>(f.button)->click(); }, [] { return true; }},
      {"Rb2", [&] { widget<QRadioButton>(f.rb2)->click(); }, [&] { return f.rb2.checked() && !f.rb1.checked(); }},
      {"Tabs", [&] { tabs()->setCurrentIndex(1); }, [&] { return f.tabs.activeIndex() == 2; }},
  };
  for (const Case& c : cases) {
    f.events.clear();
    c.gesture();
    QApplication::processEvents();
    EXPECT_TRUE(c.modelShows()) << c.event;
    EXPECT_EQ(f.events, (std::map<std::string, int>{{c.event, 1}})) << c.event;
  }
  // The up arrow: the up-down's click and the buddy's change, the new text on screen.
  f.events.clear();
  widget<QWidget>(f.upDown)->findChildren<QToolButton*>().at(0)->click();
  EXPECT_EQ(f.events, (std::map<std::string, int>{{"UpDown", 1}, {"Buddy", 1}}));
  EXPECT_EQ(widget<QLineEdit>(f.buddy)->text(), "6");
}

TEST_F(ViewEventRule, RepeatingTheCurrentChoiceRaisesNothing) {
  f.events.clear();
  radioItem(0)->click();                                 // already selected
  widget<QRadioButton>(f.rb1)->click();                  // already checked: Qt would uncheck it
  widget<QSlider>(f.bar)->setValue(f.bar.position());    // the same position
  widget<QComboBox>(f.combo)->activated(0);              // the current item picked again
  QApplication::processEvents();
  EXPECT_TRUE(f.events.empty());
  EXPECT_TRUE(radioItem(0)->isChecked());
  EXPECT_TRUE(widget<QRadioButton>(f.rb1)->isChecked());
}

TEST_F(ViewEventRule, OnlyShownTabsAreInTheTabWidget) {
  QTabWidget* t = tabs();
  auto captions = [t] {
    QStringList s;
    for (int i = 0; i < t->count(); ++i) s << t->tabText(i);
    return s.join(',');
  };
  EXPECT_EQ(captions(), "A,C");
  f.tabs.setActiveIndex(2);
  EXPECT_EQ(t->currentIndex(), 1);
  f.tabs.pages()[1]->setTabVisible(true);
  EXPECT_EQ(captions(), "A,B,C");
  EXPECT_EQ(t->currentIndex(), 2);
  // Hiding the active page moves the model to another page; the widget follows, no event.
  f.events.clear();
  f.tabs.pages()[2]->setTabVisible(false);
  EXPECT_EQ(captions(), "A,B");
  EXPECT_EQ(t->tabText(t->currentIndex()), QString::fromStdString(f.tabs.activePage()->caption()));
  EXPECT_TRUE(f.events.empty());
}

TEST_F(ViewEventRule, VisibilityEnabledStateAndTheWindowFollowTheModel) {
  QWidget* slider = widget<QSlider>(f.bar);
  QWidget* window = view.window();
  EXPECT_TRUE(window->isVisible());
  f.bar.setVisible(false);
  EXPECT_FALSE(slider->isVisible());
  f.bar.setVisible(true);
  f.group.setEnabled(false);  // a disabled parent greys its controls
  EXPECT_FALSE(slider->isEnabled());
  f.group.setEnabled(true);
  EXPECT_TRUE(slider->isEnabled());
  f.form.setCaption("Renamed");
  EXPECT_EQ(window->windowTitle(), "Renamed");

  // The title-bar close goes to the model, which hides the window.
  int closes = 0;
  f.form.onClose = [&] { ++closes; };
  window->close();
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(f.form.shown());
  EXPECT_FALSE(window->isVisible());
  f.form.show();
  EXPECT_TRUE(window->isVisible());
}

// The wheel over a track bar or combo box the person has not clicked scrolls the page and
// changes nothing; once the control has the focus, the wheel moves it (one event).
TEST_F(ViewEventRule, TheWheelChangesOnlyAControlThatHasTheFocus) {
  QWidget* window = widget<QWidget>(f.bar)->window();
  window->show();
  window->activateWindow();
  QApplication::setActiveWindow(window);
  // Up moves a track bar up from its least value, down a combo box on from its first item.
  auto wheel = [](QWidget* w) {
    const int delta = qobject_cast<QSlider*>(w) ? 120 : -120;
    QWheelEvent e(QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
    QApplication::processEvents();
  };
  struct Case {
    const char* event;
    QWidget* w;
  };
  for (const Case& c : {Case{"Bar", widget<QSlider>(f.bar)}, Case{"Combo", widget<QComboBox>(f.combo)}}) {
    c.w->clearFocus();
    f.events.clear();
    wheel(c.w);
    EXPECT_TRUE(f.events.empty()) << c.event << ": the wheel alone changed it";
    c.w->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    if (!c.w->hasFocus()) GTEST_SKIP() << "this platform gives no focus";
    f.events.clear();
    wheel(c.w);
    EXPECT_EQ(f.events, (std::map<std::string, int>{{c.event, 1}})) << c.event;
  }
}

}  // namespace

// Enter in an edit reaches the model as its own event, and an edit holding a value the camera
// cannot take is drawn with a red frame from the keystroke on, until its text is good again.
TEST_F(ViewEventRule, EnterReachesTheEditAndAMarkedEditIsFramedRed) {
  f.edit.setAccepts([](const std::string& t) { return t.find_first_not_of("0123456789") == std::string::npos; });
  f.edit.onEnter = [this] { ++f.events["Enter"]; };
  auto* w = widget<QLineEdit>(f.edit);
  w->resize(80, 24);
  auto framedRed = [w] {
    const QImage img = w->grab().toImage();
    const QColor c = img.pixelColor(1, img.height() / 2);
    return c.red() > 180 && c.green() < 60 && c.blue() < 60;
  };
  f.edit.setText("");
  f.events.clear();
  type(w, Qt::Key_1, "1");
  EXPECT_FALSE(framedRed());
  type(w, Qt::Key_X, "x");
  EXPECT_EQ(f.edit.text(), "1x");
  EXPECT_TRUE(f.edit.invalid());
  EXPECT_TRUE(framedRed());
  type(w, Qt::Key_Return);
  EXPECT_EQ(f.events, (std::map<std::string, int>{{"Edit", 2}, {"Enter", 1}}));
  f.edit.setText("12");
  EXPECT_FALSE(framedRed());
}
