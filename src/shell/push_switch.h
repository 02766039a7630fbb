// What the camera's push switch does outside its menu ("Push SW" on the home page), and the
// reply to the keys of the push-switch panel Form3 on the home page. The panel's keys
// themselves go through MainWindow::SW_Push.
#pragma once

#include <vector>

#include "link/reply_table.h"
#include "link/module.h"

namespace tk {
class RadioGroup;
}  // namespace tk

namespace velnor {

class CameraStatus;

class PushSwitch : public Module {
 public:
  explicit PushSwitch(ModuleContext& ctx);

  void PushSWClick();  // 0x86 0xC0, C2 = item index

  // The home page's answer to a push-switch key (0x89 0x80): the camera's menu state and
  // switch mode, decoded by CSSet4, with no further read. The home page chain includes it.
  ReplyRow keyReplyRow();

  tk::RadioGroup* PushSW;

 private:
  Link& link_;
  Modules& modules_;
};

}  // namespace velnor
