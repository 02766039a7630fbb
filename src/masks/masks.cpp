/*
 * Declares the four mask rows of "Privacy MASK", the mask switch of "Fac" and the inert controls
 * of the page "MASK". It then maps every control action to a class 0x88 write and every read reply
 * back onto the controls. Each write from the group gets its sub-command through saveChoice, so
 * one checkbox decides between the even (EEPROM) and the odd form. The mask number 0..3 travels in
 * the third byte of each per-mask command.
 */
#include "masks/masks.h"

#include <string>

#include "toolkit/control.h"

namespace velnor {
namespace {

constexpr uint8_t kMaskClass = 0x88;
// Reads use sub-commands 0x00..0x02. Writes use even values, which saveChoice may turn odd by
// setting bit 0.
constexpr uint8_t kSummaryRead = 0x00, kHRead = 0x01, kVRead = 0x02;
constexpr uint8_t kOnOffSave = 0x80, kConnSave = 0x82, kHSave = 0x84, kVSave = 0x86;

struct MaskDecl {
  const char* caption;  // of the mask's on/off radio group
  const char* veEdit;   // the V end edits are not named alike
};

const MaskDecl kMaskDecls[Masks::kCount] = {
    {"A", "MASK1_VE"}, {"B", "MASK2_VE"}, {"C", "MASK_3VE"}, {"D", "MASK4_VE"}};

// Adds an edit with its up-down bound to it, kept within 0..255. The up-down is returned and the
// edit is handed back through the reference parameter.
tk::UpDown& coordinate(tk::Control& group, const std::string& editName, const std::string& udName,
                       const char* column, tk::Edit*& edit) {
  edit = &group.add<tk::Edit>(editName, "0", 3);
  edit->layout.newRow = false;
  edit->layout.width = 40;
  edit->layout.label = column;
  auto& ud = group.add<tk::UpDown>(udName, 0, 255, 0, edit);
  ud.layout.newRow = false;
  return ud;
}

// The factory panel of "Fac" may already have been declared by the page's own module.
tk::Control& facPanel(ModuleContext& ctx) {
  // Whichever module runs first creates the panel, and later ones reuse it, so it is never added
  // twice.
  if (tk::Control* p = ctx.form.find("FPanel")) return *p;
  return ctx.pages.APCSheet->add<tk::Panel>("FPanel");
}

}  // namespace

Masks::Masks(ModuleContext& ctx) : link_(ctx.link), s_(ctx.session) {
  // declareGroup must run before MaskKeys is built, because MaskKeys adds its controls to
  // GroupBox72.
  declareGroup(ctx);
  declareFac(ctx);
  declareMaskPage(ctx);
}

void Masks::declareGroup(ModuleContext& ctx) {
  GroupBox72 = &tk::groupOn(*ctx.pages.AGCSheet, "GroupBox72", "Privacy MASK");
  GroupBox72->layout.span = 2;
  for (int m = 0; m < kCount; ++m) {
    const std::string n = "MASK" + std::to_string(m + 1);
    Row& r = mask[static_cast<size_t>(m)];
    r.onOff = &GroupBox72->add<tk::RadioGroup>(n + "OnOffE", kMaskDecls[m].caption,
                                               std::vector<std::string>{"OFF", "ON"}, 2, 0);
    r.onOff->onClick = [this, m] { MASKOnOffEClick(m); };
    r.conn = &GroupBox72->add<tk::CheckBox>(n + "Conn", "Connect");
    r.conn->layout.newRow = false;
    r.conn->onClick = [this, m] { MASKConnClick(m); };
    r.hs = &coordinate(*GroupBox72, n + "_HS", n + "_HSUD", "H Start", r.hsEdit);
    r.he = &coordinate(*GroupBox72, n + "_HE", n + "_HEUD", "H End", r.heEdit);
    r.vs = &coordinate(*GroupBox72, n + "_VS", n + "_VSUD", "V Start", r.vsEdit);
    r.ve = &coordinate(*GroupBox72, kMaskDecls[m].veEdit, n + "_VEUD", "V End", r.veEdit);
    // Both arrows of the start and the end share one handler, which always sends the full H (or V)
    // pair.
    r.hs->onClick = r.he->onClick = [this, m](bool) { MASK_HUDClick(m); };
    r.vs->onClick = r.ve->onClick = [this, m](bool) { MASK_VUDClick(m); };
  }
  pm_saveE = &GroupBox72->add<tk::CheckBox>("pm_saveE", "EEPROM SAVE");
}

void Masks::declareFac(ModuleContext& ctx) {
  FMASK = &facPanel(ctx).add<tk::RadioGroup>("FMASK", "MASK", std::vector<std::string>{"OFF", "ON"}, 2, 0);
  FMASK->onClick = [this] { FMASKClick(); };
}

// The page "MASK" holds another mask editor that no user level ever shows; only the controls
// that the level rules name are declared, and they act on nothing.
void Masks::declareMaskPage(ModuleContext& ctx) {
  tk::groupOn(*ctx.pages.MASKSheet, "GroupBox9", "Privacy MASK 2");
  tk::groupOn(*ctx.pages.MASKSheet, "GroupBox23", "Privacy MASK 3");
  const std::vector<std::string> offOn = {"OFF", "ON"};
  ctx.pages.MASKSheet->add<tk::RadioGroup>("MaHRev", "NO SAVE H-Revers", offOn, 2, 0);
  ctx.pages.MASKSheet->add<tk::RadioGroup>("MaVRev", "NO SAVE V-Revers", offOn, 2, 0).layout.newRow = false;
}

uint8_t Masks::saveChoice(uint8_t evenSub) const {
  // With kHSave 0x84, a ticked "EEPROM SAVE" sends 0x84 and an unticked one sends 0x85.
  return pm_saveE->checked() ? evenSub : static_cast<uint8_t>(evenSub | 1);
}

bool Masks::connected(int m) const { return mask[static_cast<size_t>(m)].conn->checked(); }

// The summary read names no mask. The H and V reads carry mask m.
void Masks::MASKERead() { link_.send(kMaskClass, kSummaryRead, 0, 0, 0, 1); }
void Masks::MASKE_HRead(int m) { link_.send(kMaskClass, kHRead, static_cast<uint8_t>(m), 0, 0, 2); }
void Masks::MASKE_VRead(int m) { link_.send(kMaskClass, kVRead, static_cast<uint8_t>(m), 0, 0, 2); }

void Masks::MASKESet() {
  // R(3) and R(4) are bit masks, with bit m for mask m. For example, on = 0x05 switches A and C on
  // and B and D off.
  uint8_t on = link_.R(3), conn = link_.R(4);
  for (int m = 0; m < kCount; ++m) {
    Row& r = mask[static_cast<size_t>(m)];
    r.onOff->setItemIndex((on >> m) & 1);
    r.conn->setChecked(((conn >> m) & 1) != 0);
  }
  // The "Fac" switch follows bit 0 only, which is mask A.
  FMASK->setItemIndex(on & 1);
}

void Masks::MASKE_HSet() {
  uint8_t m = link_.R(2);
  // The mask number comes from the reply. A value of 4 or more is ignored so that the array index
  // stays in range.
  if (m >= kCount) return;
  mask[m].hs->setPosition(link_.R(3));
  mask[m].he->setPosition(link_.R(4));
}

void Masks::MASKE_VSet() {
  uint8_t m = link_.R(2);
  if (m >= kCount) return;
  mask[m].vs->setPosition(link_.R(3));
  mask[m].ve->setPosition(link_.R(4));
}

void Masks::MASKOnOffEClick(int m) {
  if (!link_.Trans_chk()) return;
  int on = mask[static_cast<size_t>(m)].onOff->itemIndex();
  link_.send(kMaskClass, saveChoice(kOnOffSave), static_cast<uint8_t>(m), static_cast<uint8_t>(on), 0, 3);
}

void Masks::MASKConnClick(int m) {
  if (!link_.Trans_chk()) return;
  link_.send(kMaskClass, saveChoice(kConnSave), static_cast<uint8_t>(m), connected(m) ? 1 : 0, 0, 3);
}

void Masks::sendH(int m) {
  const Row& r = mask[static_cast<size_t>(m)];
  // Positions stay within 0..255, so the byte casts lose nothing.
  link_.send(kMaskClass, saveChoice(kHSave), static_cast<uint8_t>(m), static_cast<uint8_t>(r.hs->position()),
             static_cast<uint8_t>(r.he->position()), 4);
}

void Masks::sendV(int m) {
  const Row& r = mask[static_cast<size_t>(m)];
  link_.send(kMaskClass, saveChoice(kVSave), static_cast<uint8_t>(m), static_cast<uint8_t>(r.vs->position()),
             static_cast<uint8_t>(r.ve->position()), 4);
}

void Masks::MASK_HUDClick(int m) {
  if (!link_.Trans_chk()) return;
  sendH(m);
}

void Masks::MASK_VUDClick(int m) {
  if (!link_.Trans_chk()) return;
  sendV(m);
}

void Masks::FMASKClick() {
  if (!link_.Trans_chk()) return;
  // This write always targets mask 0 with the even sub-command, whatever "EEPROM SAVE" shows.
  s_.facUpload = 0;
  link_.send(kMaskClass, kOnOffSave, 0, static_cast<uint8_t>(FMASK->itemIndex()), 0, 3);
}

}  // namespace velnor
