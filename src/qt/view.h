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

 private:
  FormView* viewOf(const tk::Control& control) const;
  void buildMainWindow(MainWindow& mw);
  void dropMainWindow();
  void showCursor();

  App& app_;
  std::unique_ptr<FormView> form2_, form3_, form1_;
  std::function<void(MainWindow&)> previousCreated_, previousDestroying_;
  std::function<void()> previousCursorHook_;
  bool waitCursor_ = false;
};

}  // namespace velnor::qt
