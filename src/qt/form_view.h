// One form of the model drawn as a Qt window, with the bindings of all its controls.
#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "qt/binding.h"

namespace velnor::qt {

// A top-level window whose title-bar close goes to the model instead of closing it: the model
// decides, and hides the window through its form.
class FormWindow : public QMainWindow {
 public:
  using QMainWindow::QMainWindow;
  std::function<void()> onCloseRequest;

 protected:
  void closeEvent(QCloseEvent* e) override;
};

class FormView {
 public:
  // placeAtModelPosition: the window opens at the form's left and top.
  FormView(tk::Form& form, bool placeAtModelPosition);
  ~FormView();
  FormView(const FormView&) = delete;
  FormView& operator=(const FormView&) = delete;

  tk::Form& form() const { return form_; }
  FormWindow* window() const { return window_; }
  Binding* binding(const tk::Control& c) const;

 private:
  class Builder;
  void add(std::unique_ptr<Binding> b);

  tk::Form& form_;
  FormWindow* window_;
  std::vector<std::unique_ptr<Binding>> bindings_;
  std::unordered_map<const tk::Control*, Binding*> byControl_;
};

}  // namespace velnor::qt
