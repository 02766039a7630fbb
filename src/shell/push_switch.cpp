#include "shell/push_switch.h"

#include <iterator>
#include <string>

#include "maintenance/camera_status.h"
#include "toolkit/control.h"

namespace velnor {
namespace {

// The eight key buttons of the home page's "SW" group: in the design, but no level shows them
// and they do nothing.
constexpr const char* kHiddenKeys[][2] = {
    {"UPSW", "UP"},         {"ENTERSW", "ENTER"},     {"BACKSW", "BACK"},     {"DOWNSW", "DOWN"},
    {"FREEZESW", "FREEZE"}, {"COMMIDSW", "COMM.ID"},  {"ZFMODESW", "ZF MODE"}, {"VERSW", "VER"},
};

}  // namespace

PushSwitch::PushSwitch(ModuleContext& ctx) : link_(ctx.link), modules_(ctx.modules) {
  auto& lens = tk::groupOn(*ctx.pages.TitleSheet, "GroupBox2", "Lens Control");
  PushSW = &lens.add<tk::RadioGroup>("PushSW", "Push SW", std::vector<std::string>{"Alarm", "Freeze"});
  PushSW->onClick = [this] { PushSWClick(); };

  auto& keys = tk::groupOn(*ctx.pages.TitleSheet, "GroupBox29", "SW");
  for (size_t i = 0; i < std::size(kHiddenKeys); ++i) {
    auto& b = keys.add<tk::Button>(kHiddenKeys[i][0], kHiddenKeys[i][1]);
    b.layout.newRow = i % 4 == 0;
  }
  keys.hide();
  ctx.form.get<tk::Button>("VERSW").hide();

  // Until the home page has its own reply handler, the key reply is decoded there all the same.
  if (!ctx.router.hasReplyHandler("Trans_end_Cid")) {
    ctx.router.setReplyHandler("Trans_end_Cid", [this] { runReplyTable(link_, {keyReplyRow()}); });
  }
}

void PushSwitch::PushSWClick() { link_.send(0x86, 0xC0, static_cast<uint8_t>(PushSW->itemIndex()), 0, 0, 2); }

ReplyRow PushSwitch::keyReplyRow() {
  return {0x89, 0x80, [this] {
            if (auto* status = modules_.find<CameraStatus>()) status->CSSet4();
          },
          nullptr};
}

}  // namespace velnor
