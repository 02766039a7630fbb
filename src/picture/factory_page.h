// The factory panel "Fac": the settings an operator checks on every camera, gathered from their
// topics (phase, AES, SENS, mask, motion, zoom, day/night, preset) with the video system and
// resolution. The controls belong to their topics; this module owns the page's reply handler,
// which reads the panel when the page is shown, turns an AES fix into automatic iris, and
// resets the camera after "CLEAR", plus the hidden "Color Bar" group of the panel.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "link/reply_table.h"
#include "link/module.h"

namespace tk {
class RadioGroup;
}  // namespace tk

namespace velnor {

class FactoryPage : public Module {
 public:
  explicit FactoryPage(ModuleContext& ctx);

  void Trans_end_APC();

  // Ends a file upload the way its last line does (the file is closed if one is open); the
  // uploads topic sets it. "CLEAR" runs it after sending the camera reset.
  std::function<void()> finishUpload;

  tk::RadioGroup* FColorBar;

 private:
  // The rows call other topics' modules, which are all installed once the window is built.
  const std::vector<ReplyRow>& rows();
  void resetAfterClear();

  Link& link_;
  Modules& modules_;
  std::vector<ReplyRow> rows_;
};

}  // namespace velnor
