/*
 * Holds the motion detection settings of class 0x85 and keeps their copies on "Mot", the "EASY2"
 * motion group and the factory panel in step. The constructor declares the controls, builds rows_
 * and registers Trans_end_Motion as the reply handler and MotionRead as the page read. Each reply
 * is matched in rows_ by the command sent and the reply's sub-command; its decoder fills the
 * controls and its follow-up sends the next read. The chain runs settings, settings 2, the two
 * area-grid halves, area 1 position and size, the interval, the eight area 2 and 3 fields and ends
 * with the happen read. MotionGrid is found on first use and cached; its reads and decoders take
 * part in the same chain.
 */
#include "lens_motion/motion.h"

#include <string>

#include "lens_motion/motion_grid.h"
#include "toolkit/control.h"

namespace velnor {
namespace {

using Items = std::vector<std::string>;

// Every read and write of this page uses this class byte, and only replies in it are matched.
constexpr uint8_t kClass = 0x85;
// Read sub-commands. Each reply comes back with the same sub-command, which selects its row in
// rows_.
constexpr uint8_t kSettingsRead = 0x10, kSettings2Read = 0x11, kArea1PosRead = 0x16, kArea1SizeRead = 0x17,
                  kIntervalRead = 0x23, kHappenRead = 0x22, kDataRead = 0x20, kDiffDataRead = 0x21;
// Write sub-commands. Only kDetectWrite's reply is decoded; the area 1 writes are followed by a
// fresh read of the area grid.
constexpr uint8_t kDetectWrite = 0x90, kLevelWrite = 0x91, kTimeWrite = 0x92, kOsdWrite = 0x93,
                  kArea1PosWrite = 0x94, kArea1SizeWrite = 0x95, kContactWrite = 0x96, kIntervalWrite = 0x9B;
// The MDP page marks its interval writes with C4 = 1; this page's carry 0.
constexpr uint8_t kFromMotionPage = 0x00;

const Items kOffOn = {"OFF", "ON"};
const Items kTimeItems = {"10sec", "30sec", "60sec"};

// Areas 2 and 3, one row per field in the order of their reads.
struct AreaField {
  uint8_t read;
  const char* edit;
  const char* label;
  bool position;  // signed position rather than a size
};
// Indexed by field number 0..7. Fields 0..3 belong to area 2 and 4..7 to area 3, as declareAreas23
// splits them with f / 4.
const AreaField kAreaFieldTable[MotionSettings::kAreaFields] = {
    {0x18, "mot_whp", "H Position", true}, {0x19, "mot_wvp", "V Position", true},
    {0x1A, "mot_ww", "Width", false},      {0x1B, "mot_wh", "Height", false},
    {0x1C, "mot_rhp", "H Position", true}, {0x1D, "mot_rvp", "V Position", true},
    {0x1E, "mot_rw", "Width", false},      {0x1F, "mot_rh", "Height", false},
};

// Reuses a panel named "FPanel" if the form already has one, so a panel declared earlier under
// that name is shared rather than duplicated.
tk::Panel& factoryPanel(tk::Form& form, tk::Control& page) {
  if (auto* p = form.findAs<tk::Panel>("FPanel")) return *p;
  return page.add<tk::Panel>("FPanel");
}

}  // namespace

MotionSettings::MotionSettings(ModuleContext& ctx)
    : link_(ctx.link), session_(ctx.session), modules_(ctx.modules) {
  declareMot(ctx);
  declareArea1(ctx);
  declareAreas23(ctx);
  declareEasy2(ctx);
  declareFac(ctx);
  // Runs after the declare steps because the row lambdas reach the controls through this object.
  buildRows();
  ctx.router.setReplyHandler("Trans_end_Motion", [this] { Trans_end_Motion(); });
  ctx.router.setPageRead("MotionRead", [this] { MotionRead(); });
}

MotionGrid& MotionSettings::grid() {
  if (!grid_) grid_ = modules_.find<MotionGrid>();
  return *grid_;
}

void MotionSettings::declareMot(ModuleContext& ctx) {
  tk::Control& page = *ctx.pages.MotionSheet;
  MoDetect = &page.add<tk::RadioGroup>("MoDetect", "Detection", kOffOn, 2);
  MoLv = &page.add<tk::RadioGroup>("MoLv", "Motion Level",
                                   Items{"MIN", "+1", "+2", "+3", "+4", "+5", "+6", "+7", "+8", "MAX"}, 2);
  // MotionGrid asks for a group of the same name to place its area panel in.
  MoArea = &tk::groupOn(page, "MoArea", "Motion Area 1");
  MoTime = &page.add<tk::RadioGroup>("MoTime", "Motion Time", kTimeItems);
  MoOSD = &page.add<tk::CheckBox>("MoOSD", "OSD");
  MoCon = &page.add<tk::RadioGroup>("MoCon", "contact", Items{"Normal High", "Normal Low"});
  MoDetect->onClick = [this] { MoDetectClick(); };
  MoLv->onClick = [this] { MoLvClick(); };
  MoTime->onClick = [this] { MoTimeClick(); };
  MoOSD->onClick = [this] { MoOSDClick(); };
  MoCon->onClick = [this] { MoConClick(); };

  // MotionGrid's sampling tool is added to a group of this same name.
  auto& detect = tk::groupOn(page, "GroupBox24", "Motion Detect");
  mot_it = &detect.add<tk::Edit>("mot_it", "3", 3);
  mot_it->layout.label = "Interval Time";
  mot_it->layout.width = 40;
  // Range 1..128, starting at 3; the up-down is attached to mot_it.
  mot_itUD = &detect.add<tk::UpDown>("mot_itUD", 1, 128, 3, mot_it);
  mot_itUD->layout.newRow = false;
  // The direction flag is ignored; every click sends the whole current value.
  mot_itUD->onClick = [this](bool) { mot_itUDClick(); };
}

// The area 1 position and size controls exist in the design but are never shown.
void MotionSettings::declareArea1(ModuleContext&) {
  struct Spin {
    const char* edit;
    const char* ud;
    int min, max;
    bool enabled;
    tk::Edit** editOut;
    tk::UpDown** udOut;
  };
  // Positions are signed (horizontal -80..80, vertical -60..60); sizes start at 0 and are
  // disabled.
  const Spin spins[] = {
      {"mot_hp", "mot_hpUD", -80, 80, true, &mot_hp, &mot_hpUD},
      {"mot_vp", "mot_vpUD", -60, 60, true, &mot_vp, &mot_vpUD},
      {"mot_w", "mot_wUD", 0, 80, false, &mot_w, &mot_wUD},
      {"mot_h", "mot_hUD", 0, 60, false, &mot_h, &mot_hUD},
  };
  for (const Spin& s : spins) {
    auto& edit = MoArea->add<tk::Edit>(s.edit, "0");
    auto& ud = MoArea->add<tk::UpDown>(s.ud, s.min, s.max, 0, &edit);
    ud.layout.newRow = false;
    for (tk::Control* c : {static_cast<tk::Control*>(&edit), static_cast<tk::Control*>(&ud)}) {
      c->setVisible(false);
      c->setEnabled(s.enabled);
    }
    *s.editOut = &edit;
    *s.udOut = &ud;
  }
  // Both position up-downs send the same write because one command carries horizontal and vertical
  // together; the size up-downs likewise share mot_wUDClick.
  mot_hpUD->onClick = [this](bool) { mot_hpUDClick(); };
  mot_vpUD->onClick = [this](bool) { mot_hpUDClick(); };
  mot_wUD->onClick = [this](bool) { mot_wUDClick(); };
  mot_hUD->onClick = [this](bool) { mot_wUDClick(); };
  // Hidden, but its state is still sent as the third data byte of the area 1 position and size
  // writes.
  mot_eep = &MoArea->add<tk::CheckBox>("mot_eep", "EEPROM");
  mot_eep->hide();
}

// Areas 2 and 3: read-outs only, in groups no level shows.
void MotionSettings::declareAreas23(ModuleContext& ctx) {
  tk::GroupBox* groups[2] = {&tk::groupOn(*ctx.pages.MotionSheet, "GroupBox63", "Motion Area 2"),
                             &tk::groupOn(*ctx.pages.MotionSheet, "GroupBox64", "Motion Area 3")};
  for (int f = 0; f < kAreaFields; ++f) {
    const AreaField& field = kAreaFieldTable[f];
    tk::GroupBox& group = *groups[f / 4];
    auto& edit = group.add<tk::Edit>(field.edit, "0");
    edit.setReadOnly(true);
    edit.layout.label = field.label;
    edit.layout.width = 56;
    // Position fields allow -32768..32767 to match the signed 16-bit decode in MotionAreaFieldSet;
    // sizes allow 0..32767.
    auto& ud = group.add<tk::UpDown>(std::string(field.edit) + "UD", field.position ? -32768 : 0, 32767, 0, &edit);
    ud.layout.newRow = false;
    ud.setEnabled(false);
    areaEdit[static_cast<size_t>(f)] = &edit;
    areaUD[static_cast<size_t>(f)] = &ud;
  }
  for (tk::GroupBox* g : groups) g->hide();
}

void MotionSettings::declareEasy2(ModuleContext& ctx) {
  // MotionGrid declares its "EASY2" area grid inside a group of this same name.
  GroupBox69 = &tk::groupOn(*ctx.pages.AGCSheet, "GroupBox69", "MOTION");
  MoDetectE = &GroupBox69->add<tk::RadioGroup>("MoDetectE", "Detection", kOffOn, 2);
  // Eight items against ten on "Mot": both lists take the same reply byte in MotionSet.
  MoLvE = &GroupBox69->add<tk::RadioGroup>("MoLvE", "Motion Level",
                                            Items{"MIN", "+1", "+2", "+3", "+4", "+5", "+6", "MAX"}, 4);
  MoTimeE = &GroupBox69->add<tk::RadioGroup>("MoTimeE", "Motion Time", kTimeItems, 3);
  MoOSDE = &GroupBox69->add<tk::CheckBox>("MoOSDE", "OSD");
  // Hidden, and it has no click handler.
  MoOSDUD = &GroupBox69->add<tk::RadioGroup>("MoOSDUD", "OSD", Items{"UP", "DOWN"});
  MoOSDUD->setVisible(false);
  MoDetectE->onClick = [this] { MoDetectEClick(); };
  MoLvE->onClick = [this] { MoLvEClick(); };
  MoTimeE->onClick = [this] { MoTimeEClick(); };
  MoOSDE->onClick = [this] { MoOSDEClick(); };
}

void MotionSettings::declareFac(ModuleContext& ctx) {
  FMotion = &factoryPanel(ctx.form, *ctx.pages.APCSheet).add<tk::RadioGroup>("FMotion", "Motion", kOffOn, 2);
  FMotion->onClick = [this] { FMotionClick(); };
}

void MotionSettings::buildRows() {
  rows_ = {
      {kClass, kSettingsRead, [this] { MotionSet(); }, [this] { MotionRead2(); }},
      {kClass, kSettings2Read, [this] { MotionSet2(); }, [this] { grid().MotionAreaRead1(); }},
      {kClass, 0x12, [this] { grid().MotionAreaSet1(); }, [this] { grid().MotionAreaRead2(); }},
      {kClass, 0x13, [this] { grid().MotionAreaSet2(); }, [this] { MotionAreaPosRead(); }},
      {kClass, kArea1PosRead, [this] { MotionAreaPosSet(); }, [this] { MotionAreaSizeRead(); }},
      {kClass, kArea1SizeRead, [this] { MotionAreaSizeSet(); }, [this] { MotInt2Read(); }},
      {kClass, kIntervalRead, [this] { MotionInt2Set(); }, [this] { MotionAreaFieldRead(0); }},
  };
  // Field f's reply leads to the read of field f + 1; the last field, f = 7, leads to the happen
  // read instead.
  for (int f = 0; f < kAreaFields; ++f) {
    std::function<void()> next = [this, f] { MotionAreaFieldRead(f + 1); };
    if (f == kAreaFields - 1) next = [this] { grid().MotionAreaHapRead(); };
    rows_.push_back({kClass, kAreaFieldTable[f].read, [this, f] { MotionAreaFieldSet(f); }, next});
  }
  // A data run reads the cells one after another and ends with the happen read; a cell number
  // at or past the last one ends it too.
  auto nextCell = [this](void (MotionGrid::*read)(int)) {
    return [this, read] {
      int k = link_.R(2);
      if (k < MotionGrid::kLastCell) {
        (grid().*read)(k + 1);
      } else {
        grid().MotionAreaHapRead();
      }
    };
  };
  // The happen row has no follow-up, so every data run and the page chain stop there.
  const std::vector<ReplyRow> more = {
      {kClass, kHappenRead, [this] { grid().MotionAreaHapSet(); }, {}},
      {kClass, kDataRead, [this] { grid().MotionDataSet(); }, nextCell(&MotionGrid::MotionDataRead)},
      {kClass, kDiffDataRead, [this] { grid().MotionDataSet(); }, nextCell(&MotionGrid::MotionDataRead2)},
      {kClass, kDetectWrite, [this] { MotionSet(); }, {}},
      // A changed area 1 is followed by the chain from the area grid on.
      {kClass, kArea1PosWrite, {}, [this] { grid().MotionAreaRead1(); }},
      {kClass, kArea1SizeWrite, {}, [this] { grid().MotionAreaRead1(); }},
  };
  rows_.insert(rows_.end(), more.begin(), more.end());
  // Sampling, normal and quick forms: frame 1 -> 2 -> 3, then again while "Repeat" is ticked.
  for (uint8_t quick : {uint8_t{0x98}, uint8_t{0x9C}}) {
    rows_.push_back({kClass, quick, [this] { grid().MotionGetSet1(); }, [this] { grid().MotionGet2(); }});
    rows_.push_back({kClass, quick + 1, [this] { grid().MotionGetSet2(); }, [this] { grid().MotionGet3(); }});
    rows_.push_back({kClass, quick + 2, [this] { grid().MotionGetSet3(); },
                     [this] {
                       if (grid().repeating()) grid().MotionGet1();
                     }});
  }
}

// Only replies of the motion class belong to the page; rows are found by the command sent and
// the reply's sub-command.
void MotionSettings::Trans_end_Motion() {
  // For a reply outside the class, -2 is used as the key, and no row in rows_ carries it.
  int k0 = link_.R(0) == kClass ? link_.C(0) : -2;
  runReplyTableKeyed(link_, rows_, k0, link_.R(1));
}

// -- reads --

void MotionSettings::read(uint8_t sub) { link_.send(kClass, sub, 0, 0, 0, 1); }
// Registered as the page read, so opening the page runs the whole chain from here.
void MotionSettings::MotionRead() { read(kSettingsRead); }
void MotionSettings::MotionRead2() { read(kSettings2Read); }
void MotionSettings::MotionAreaPosRead() { read(kArea1PosRead); }
void MotionSettings::MotionAreaSizeRead() { read(kArea1SizeRead); }
void MotionSettings::MotInt2Read() { read(kIntervalRead); }
void MotionSettings::MotionAreaFieldRead(int field) { read(kAreaFieldTable[field].read); }

// -- decoders --

void MotionSettings::MotionSet() {
  int on = link_.R(2);
  // Reply byte 2 is used as the item index of all three detection copies.
  for (tk::RadioGroup* g : {MoDetect, MoDetectE, FMotion}) g->setItemIndex(on);
  // Level, time and the area follow the camera's detection switch.
  for (tk::Control* c : {static_cast<tk::Control*>(MoLv), static_cast<tk::Control*>(MoLvE),
                         static_cast<tk::Control*>(grid().MoArea2), static_cast<tk::Control*>(MoTime),
                         static_cast<tk::Control*>(MoTimeE)}) {
    // Any nonzero byte 2 enables the level, time and area controls; 0 disables them.
    c->setEnabled(on != 0);
  }
  MoLv->setItemIndex(link_.R(3));
  MoLvE->setItemIndex(link_.R(3));  // the shorter list shows a higher level as "MAX"
  // MoCon's item 1 is chosen only when byte 4 is exactly 1; any other value shows item 0.
  MoCon->setItemIndex(link_.R(4) == 1 ? 1 : 0);
}

void MotionSettings::MotionSet2() {
  MoTime->setItemIndex(link_.R(2));
  MoTimeE->setItemIndex(link_.R(2));
  MoOSD->setChecked(link_.R(3) != 0);
  MoOSDE->setChecked(link_.R(3) != 0);
}

void MotionSettings::MotionAreaPosSet() {
  // The cast to int8_t makes the signed range work, so byte 0xFF shows -1. mot_hpUDClick does the
  // reverse cast.
  mot_hpUD->setPosition(static_cast<int8_t>(link_.R(2)));
  mot_vpUD->setPosition(static_cast<int8_t>(link_.R(3)));
}

void MotionSettings::MotionAreaSizeSet() {
  mot_wUD->setPosition(link_.R(2));
  mot_hUD->setPosition(link_.R(3));
}

// Big-endian 16-bit interval; for example, bytes 0x00 and 0x80 give 128.
void MotionSettings::MotionInt2Set() { mot_itUD->setPosition(link_.R(2) << 8 | link_.R(3)); }

void MotionSettings::MotionAreaFieldSet(int field) {
  // Signed 16-bit field value; for example, bytes 0xFF and 0xF6 give -10.
  areaUD[static_cast<size_t>(field)]->setPosition(static_cast<int16_t>(link_.R(2) << 8 | link_.R(3)));
}

// -- handlers --

void MotionSettings::write(uint8_t sub, int value) {
  if (value < 0) return;  // no item chosen: nothing to tell the camera
  // Only the low byte of the value is sent, as the first data byte.
  link_.send(kClass, sub, static_cast<uint8_t>(value), 0, 0, 2);
}

void MotionSettings::MoDetectClick() { write(kDetectWrite, MoDetect->itemIndex()); }
void MotionSettings::MoDetectEClick() { write(kDetectWrite, MoDetectE->itemIndex()); }
void MotionSettings::FMotionClick() {
  // FMotionClick first checks Trans_chk and, only if it passes, clears session_.facUpload before
  // sending.
  if (!link_.Trans_chk()) return;
  session_.facUpload = 0;
  write(kDetectWrite, FMotion->itemIndex());
}
void MotionSettings::MoLvClick() { write(kLevelWrite, MoLv->itemIndex()); }
void MotionSettings::MoLvEClick() { write(kLevelWrite, MoLvE->itemIndex()); }
void MotionSettings::MoTimeClick() { write(kTimeWrite, MoTime->itemIndex()); }
void MotionSettings::MoTimeEClick() { write(kTimeWrite, MoTimeE->itemIndex()); }
// A checkbox has no item index, so its state is sent as 1 or 0.
void MotionSettings::MoOSDClick() { write(kOsdWrite, MoOSD->checked() ? 1 : 0); }
void MotionSettings::MoOSDEClick() { write(kOsdWrite, MoOSDE->checked() ? 1 : 0); }
void MotionSettings::MoConClick() { write(kContactWrite, MoCon->itemIndex()); }

void MotionSettings::mot_hpUDClick() {
  // The signed positions go as two's complement bytes, so -1 is sent as 0xFF, and the EEPROM box
  // is the third byte.
  link_.send(kClass, kArea1PosWrite, static_cast<uint8_t>(mot_hpUD->position()),
             static_cast<uint8_t>(mot_vpUD->position()), mot_eep->checked() ? 1 : 0, 4);
}

void MotionSettings::mot_wUDClick() {
  link_.send(kClass, kArea1SizeWrite, static_cast<uint8_t>(mot_wUD->position()),
             static_cast<uint8_t>(mot_hUD->position()), mot_eep->checked() ? 1 : 0, 4);
}

void MotionSettings::mot_itUDClick() {
  int v = mot_itUD->position();
  // Splits the value big-endian, so 128 goes as 0x00 and 0x80. The fourth byte tells this page's
  // write apart from the MDP page's.
  link_.send(kClass, kIntervalWrite, static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v), kFromMotionPage, 4);
}

}  // namespace velnor
