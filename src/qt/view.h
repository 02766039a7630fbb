// The application's windows: the port chooser and the push-switch panel from the start, the
// main window whenever the application creates one. Widgets only ever call the controls' user
// entry points; control changes come back through their view hooks.
#pragma once

#include <functional>
#include <memory>

class QWidget;

namespace tk {
class Control;
class Form;
}  // namespace tk

namespace velnor {
class App;
class MainWindow;
}  // namespace velnor

namespace velnor::qt {

class Binding;
class FormView;
class LineMonitorWindow;

// The longest address the chooser's field must show whole.
inline constexpr const char* kLongestAddress = "rfc2217://192.168.100.200:40001";

class View {
 public:
  explicit View(App& app);
  ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // The window of a form, and the widget of a control (null when not drawn).
  QWidget* window(const tk::Form& form) const;
  QWidget* widget(const tk::Control& control) const;
  Binding* binding(const tk::Control& control) const;
  // The line monitor window, once menu "Option" / "Line Monitor" has opened it.
  LineMonitorWindow* lineMonitor() const { return monitor_.get(); }

 private:
  FormView* viewOf(const tk::Control& control) const;
  void buildMainWindow(MainWindow& mw);
  void widenAddressField();
  // The chooser's lines under the address field keep their room, `width` wide, whatever they say.
  void steadyLines(int width);
  // Esc for "Cancel" and F10 for the menus, in the main window.
  void addKeys(MainWindow& mw);
  void dropMainWindow();
  void showCursor();
  void showLineMonitor(MainWindow& mw);

  App& app_;
  std::unique_ptr<FormView> form2_, form3_, form1_;
  std::unique_ptr<LineMonitorWindow> monitor_;
  std::function<void(MainWindow&)> previousCreated_, previousDestroying_;
  std::function<void()> previousCursorHook_;
  bool waitCursor_ = false;
};

}  // namespace velnor::qt
