#include "picture/factory_page.h"

#include "lens_motion/lens.h"
#include "lens_motion/motion.h"
#include "masks/masks.h"
#include "picture/exposure.h"
#include "picture/system_options.h"
#include "maintenance/camera_status.h"
#include "toolkit/control.h"

namespace velnor {
namespace {

// The mask and motion rows know their class from the command; every other row from the reply.
bool classFromCommand(int cls) { return cls == 0x88 || cls == 0x85; }

constexpr uint8_t kAesFix = 0x01;
// "CLEAR" writes EEPROM 1 word 0x3FF; its answer carries that address.
constexpr uint8_t kClearClass = 0x92, kClearAdrHi = 0x03, kClearAdrLo = 0xFF;
constexpr uint8_t kCameraReset = 0x8F;

}  // namespace

FactoryPage::FactoryPage(ModuleContext& ctx) : link_(ctx.link), modules_(ctx.modules) {
  // The panel is shared with other topics; whoever comes first declares it.
  tk::Control* panel = ctx.form.findAs<tk::Panel>("FPanel");
  if (!panel) panel = &ctx.pages.APCSheet->add<tk::Panel>("FPanel");
  // Nothing sends or shows it; no level lets a person reach it.
  FColorBar = &panel->add<tk::RadioGroup>("FColorBar", "Color Bar", std::vector<std::string>{"OFF", "ON"}, 2);
  FColorBar->hide();
  ctx.router.setReplyHandler("Trans_end_APC", [this] { Trans_end_APC(); });
}

const std::vector<ReplyRow>& FactoryPage::rows() {
  if (!rows_.empty()) return rows_;
  SystemOptions& o = *modules_.find<SystemOptions>();
  CameraStatus& cs = *modules_.find<CameraStatus>();
  Exposure& e = *modules_.find<Exposure>();
  Masks& k = *modules_.find<Masks>();
  MotionSettings& m = *modules_.find<MotionSettings>();
  Lens& lens = *modules_.find<Lens>();
  Link& l = link_;
  rows_ = {
      {0x86, 0x00, [&o] { o.OtherSet(); }, [&o] { o.OtherRead3(); }},
      {0x86, 0x02, [&o] { o.OtherSet3(); }, [&cs] { cs.OtherRead8(); }},
      {0x86, 0x07, [&cs] { cs.CSSet3(); }, [&o] { o.DayNightRead(); }},
      {0x86, 0x10, [&o] { o.DayNightSet(); }, [&e] { e.AGCRead(); }},
      {0x81, 0x00, [&e] { e.AGCSet(); }, [&e] { e.AESRead(); }},
      {0x81, 0x20, [&e] { e.AESSet(); }, [&k] { k.MASKERead(); }},
      {0x88, 0x00, [&k] { k.MASKESet(); }, [&m] { m.MotionRead(); }},
      {0x85, 0x10, [&m] { m.MotionSet(); }, [&lens] { lens.LensHirituRead(); }},
      {0x83, 0x05, [&lens] { lens.LensHirituSet(); }, {}},
      // Phase on/off from the panel shows the camera's answer.
      {0x86, 0x85, [&o] { o.OtherSet3(); }, {}},
      // A fixed shutter goes with automatic iris.
      {0x81, 0xA0, {},
       [&e, &l] {
         if (l.R(2) == kAesFix) e.ALCAutoWrite();
       }},
      {kClearClass, kClearAdrHi, {},
       [this, &l] {
         if (l.R(2) == kClearAdrLo) resetAfterClear();
       }},
  };
  return rows_;
}

// The cleared camera is reset at once. Its answer, if it comes, is not waited for: the link is
// free again straight away, as at the end of an upload.
void FactoryPage::resetAfterClear() {
  link_.send(kCameraReset, 0, 0, 0, 0, 0);
  link_.clearBusy();
  if (finishUpload) finishUpload();
}

void FactoryPage::Trans_end_APC() {
  const std::vector<ReplyRow>& table = rows();
  int k0 = -2, k1 = -2;  // no row: the reply only frees the link
  for (const ReplyRow& row : table) {
    int cls = classFromCommand(row.key0) ? link_.C(0) : link_.R(0);
    if (row.key0 == cls && row.key1 == link_.R(1)) {
      k0 = row.key0;
      k1 = row.key1;
      break;
    }
  }
  runReplyTableKeyed(link_, table, k0, k1);
}

}  // namespace velnor
