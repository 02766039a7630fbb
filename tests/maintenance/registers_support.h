// A rig for the register pages: the main window connected to the simulated camera with one page
// shown, and the gestures the tests make on it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "support/rig.h"

namespace regs_testing {

using camsim::Frame;
using testing_rig::frame;
using Frames = std::vector<Frame>;

struct RegRig {
  testing_rig::Rig rig;

  explicit RegRig(const std::string& page) {
    rig.connect();
    show(page);
  }
  void show(const std::string& caption) {
    rig.page(caption);
    rig.forget();
  }
  template <class T>
  T& get(const std::string& name) {
    return rig.get<T>(name);
  }
  std::string text(const std::string& edit) { return get<tk::Edit>(edit).text(); }
  velnor::Session& session() { return rig.mw->session; }
  velnor::Link& link() { return *rig.mw->link; }
  camsim::Memories& mem() { return rig.cam.mem; }
  // A gesture and everything it led to on the line.
  Frames act(const std::function<void()>& gesture) {
    rig.forget();
    gesture();
    rig.settle();
    return rig.take();
  }
  // A person types the whole text into an emptied edit, one character at a time; the camera
  // answers as the characters come.
  Frames retype(const std::string& edit, const std::string& t) {
    return act([&] {
      auto& e = get<tk::Edit>(edit);
      e.userClear();
      for (char c : t) {
        e.userType(c);
        rig.settle();
      }
    });
  }
  // Sets an edit's text from code with the link busy, as a decoder would: nothing is sent.
  void preset(const std::string& edit, const std::string& t) {
    link().setBusyFlag(1);
    get<tk::Edit>(edit).setText(t);
    link().setBusyFlag(0);
  }
  // The answer to the next command comes this late, keeping the link busy meanwhile.
  void nextReplyLate(int ms) {
    rig.cam.lateMs = ms;
    rig.cam.inject(camsim::Fault::LateReply);
  }
};

}  // namespace regs_testing
