// The home page's reply handler as two tables: the read chain that fills the page (the title,
// then one read per setting shown), and the answers to the writes made from the page.
#include <functional>
#include <initializer_list>

#include "lens_motion/lens.h"
#include "lens_motion/positions.h"
#include "picture/backlight.h"
#include "picture/colour.h"
#include "picture/exposure.h"
#include "picture/mark.h"
#include "picture/system_options.h"
#include "maintenance/camera_status.h"
#include "shell/home_page.h"
#include "shell/push_switch.h"
#include "toolkit/control.h"

namespace velnor {
namespace {

using Step = std::function<void()>;

// A read or decoder of another topic; none when that topic is not installed, which ends the
// chain there.
template <class M>
Step call(M* m, void (M::*f)()) {
  if (!m) return {};
  return [m, f] { (m->*f)(); };
}

// One row per sub-command of a reply that several writes share.
void addRows(std::vector<ReplyRow>& rows, int r0, std::initializer_list<int> r1s, const Step& decode,
             const Step& next) {
  for (int r1 : r1s) rows.push_back({r0, r1, decode, next});
}

}  // namespace

std::vector<ReplyRow> HomePage::chainRows() {
  auto* ex = modules_.find<Exposure>();
  auto* blc = modules_.find<Backlight>();
  auto* col = modules_.find<Colour>();
  auto* mark = modules_.find<MarkCursor>();
  auto* pos = modules_.find<Positions>();
  auto* opt = modules_.find<SystemOptions>();
  auto* cs = modules_.find<CameraStatus>();
  auto* lens = modules_.find<Lens>();
  Connection* comm = &connection_;

  return {
      // Title positions 1..20, one character each, then the title's position and display.
      {0x80, 0x00, [this] { CharSet(); },
       [this] {
         const int position = link_.R(2);
         if (position < kTitleLength) {
           CidRead(position + 1);
         } else {
           CidOtherRead();
         }
       }},
      {0x80, 0x01, [this] { CidOtherSet(); }, call(ex, &Exposure::AGCRead)},
      {0x81, 0x00, call(ex, &Exposure::AGCSet), call(ex, &Exposure::ALCRead)},
      {0x81, 0x10, call(ex, &Exposure::ALCSet), call(ex, &Exposure::AESRead)},
      // The shutter ends a write's short re-read; in a page read the chain goes on.
      {0x81, 0x20, call(ex, &Exposure::AESSet),
       [this, next = call(blc, &Backlight::BLCRead)] {
         if (session_.easyReread == 1) {
           session_.easyReread = 0;
           return;
         }
         if (next) next();
       }},
      {0x81, 0x30, call(blc, &Backlight::BLCSet), call(blc, &Backlight::BLCAreaRead1)},
      {0x81, 0x31, call(blc, &Backlight::BLCAreaSet1), call(blc, &Backlight::BLCAreaRead2)},
      {0x81, 0x32, call(blc, &Backlight::BLCAreaSet2), call(ex, &Exposure::PeakRead)},
      {0x81, 0x40, call(ex, &Exposure::PeakSet), call(col, &Colour::ColorRead)},
      {0x82, 0x00, call(col, &Colour::ColorSet), call(col, &Colour::ColorATWLvRead)},
      {0x82, 0x01, call(col, &Colour::ColorATWLvSet), call(col, &Colour::ColorAWBLvRead)},
      {0x82, 0x02, call(col, &Colour::ColorAWBLvSet), call(col, &Colour::ColorGainRead)},
      {0x82, 0x03, call(col, &Colour::ColorGainSet), call(mark, &MarkCursor::MarkRead)},
      {0x8A, 0x00, call(mark, &MarkCursor::MarkSet), call(pos, &Positions::PosRead)},
      {0x84, 0x00, call(pos, &Positions::PosSet), call(pos, &Positions::PosRead2)},
      {0x84, 0x01, call(pos, &Positions::PosSet2), call(pos, &Positions::PosRead3)},
      {0x84, 0x02, call(pos, &Positions::PosSet3), call(comm, &Connection::CommIDRead2)},
      {0x89, 0x11, call(comm, &Connection::CommIDSet2), call(comm, &Connection::CommIDRead)},
      {0x89, 0x10, call(comm, &Connection::CommIDSet), call(opt, &SystemOptions::OtherRead)},
      {0x86, 0x00, call(opt, &SystemOptions::OtherSet), call(opt, &SystemOptions::OtherRead2)},
      {0x86, 0x01, call(opt, &SystemOptions::OtherSet2), call(opt, &SystemOptions::OtherRead3)},
      {0x86, 0x02, call(opt, &SystemOptions::OtherSet3), call(opt, &SystemOptions::OtherRead4)},
      {0x86, 0x03, call(opt, &SystemOptions::OtherSet4), call(opt, &SystemOptions::OtherRead5)},
      {0x86, 0x04, call(opt, &SystemOptions::OtherSet5), call(opt, &SystemOptions::APCRead)},
      {0x86, 0x08, call(opt, &SystemOptions::APCSet), call(opt, &SystemOptions::FreezeRead)},
      {0x86, 0x09, call(opt, &SystemOptions::FreezeSet), call(opt, &SystemOptions::DayNightRead)},
      {0x86, 0x10, call(opt, &SystemOptions::DayNightSet), call(opt, &SystemOptions::OtherRead6)},
      {0x86, 0x11, call(opt, &SystemOptions::OtherSet6), call(opt, &SystemOptions::ReverseRead)},
      {0x86, 0x0A, call(opt, &SystemOptions::ReverseSet), call(cs, &CameraStatus::OtherRead12)},
      {0x86, 0x12, call(cs, &CameraStatus::CSSet4), call(lens, &Lens::ZoomRead)},
      {0x83, 0x00, call(lens, &Lens::ZoomSet), call(lens, &Lens::FocusRead)},
      {0x83, 0x01, call(lens, &Lens::FocusSet), call(lens, &Lens::AutoFocusRead)},
      {0x83, 0x02, call(lens, &Lens::AutoFocusSet), call(lens, &Lens::DZoomRead)},
      {0x83, 0x03, call(lens, &Lens::DZoomSet), call(lens, &Lens::LensSpeedRead)},
      {0x83, 0x04, call(lens, &Lens::LensSpeedSet), call(lens, &Lens::FocusMinRead)},
      {0x83, 0x09, call(lens, &Lens::FocusMinSet), call(lens, &Lens::FocusMaxRead)},
      {0x83, 0x0A, call(lens, &Lens::FocusMaxSet), call(lens, &Lens::LensHirituRead)},
      {0x83, 0x05, call(lens, &Lens::LensHirituSet), nullptr},
  };
}

std::vector<ReplyRow> HomePage::writeReplyRows() {
  auto* ex = modules_.find<Exposure>();
  auto* blc = modules_.find<Backlight>();
  auto* col = modules_.find<Colour>();
  auto* opt = modules_.find<SystemOptions>();
  auto* cs = modules_.find<CameraStatus>();
  auto* lens = modules_.find<Lens>();
  auto* keys = modules_.find<PushSwitch>();

  // An exposure write re-reads the other half of the light control and the shutter, then ends.
  auto reread = [this](const Step& read) -> Step {
    if (!read) return {};
    return [this, read] {
      session_.easyReread = 1;
      read();
    };
  };
  const Step zoomSet = call(lens, &Lens::ZoomSet), focusSet = call(lens, &Lens::FocusSet);
  const Step ratioRead = call(lens, &Lens::LensHirituRead), focusRead = call(lens, &Lens::FocusRead);

  std::vector<ReplyRow> rows = {
      // The title write: the next position until the twentieth, then "Set" is free again and
      // the edit shows the title as the camera now holds it, blanks where it had no code.
      {0x80, 0x80, nullptr,
       [this] {
         const int position = link_.R(2);
         if (position < kTitleLength) {
           CidWrite(position + 1);
         } else {
           CName->setText(title_code::held(titleWritten_, kTitleLength));
           SetTitle->setEnabled(true);
         }
       }},
      {0x81, 0xB0, call(blc, &Backlight::BLCSet), nullptr},
      {0x81, 0xD0, call(ex, &Exposure::PeakSet), nullptr},
      {0x82, 0x80, call(col, &Colour::ColorSet), nullptr},
      keys ? keys->keyReplyRow() : ReplyRow{0x89, 0x80, call(cs, &CameraStatus::CSSet4), nullptr},
      {0x86, 0x80, call(opt, &SystemOptions::OtherSet), nullptr},
      {0x83, 0x8D, zoomSet, nullptr},
      {0x83, 0x8E, focusSet, nullptr},
  };
  addRows(rows, 0x81, {0x90, 0x91, 0x92}, call(ex, &Exposure::ALCSet), reread(call(ex, &Exposure::AESRead)));
  addRows(rows, 0x81, {0xA0, 0xA1, 0xA2}, call(ex, &Exposure::AESSet), reread(call(ex, &Exposure::ALCRead)));
  addRows(rows, 0x86, {0x85, 0x86}, call(opt, &SystemOptions::OtherSet3), nullptr);
  // Zoom and focus moves re-read the lens ratio; a zoom or focus stop re-reads the lens block
  // from the focus on.
  addRows(rows, 0x83, {0x80, 0x81, 0x8B}, zoomSet, ratioRead);
  addRows(rows, 0x83, {0x82}, zoomSet, focusRead);
  addRows(rows, 0x83, {0x83, 0x84, 0x8C}, focusSet, ratioRead);
  addRows(rows, 0x83, {0x85}, focusSet, focusRead);
  return rows;
}

}  // namespace velnor
