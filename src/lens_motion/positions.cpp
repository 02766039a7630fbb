#include "lens_motion/positions.h"

#include <cctype>

#include "toolkit/value_text.h"

namespace velnor {
namespace {

constexpr uint8_t kPos = 0x84;

// The "Pos" page's replies: (R1) -> decoder, next read. Replies of class 0x84 with another R1,
// of another class, or with the error bits only clear the busy flag.
struct PosRow {
  uint8_t r1;
  void (Positions::*decode)();
  void (Positions::*next)();
};

const PosRow kPosRows[] = {
    // The page chain: state, then the stored zoom and focus of the loaded position.
    {0x00, &Positions::PosSet, &Positions::PosRead2},
    {0x01, &Positions::PosSet2, &Positions::PosRead3},
    {0x02, &Positions::PosSet3, &Positions::PosRead4},
    {0x10, &Positions::PosSet4, &Positions::PosZoomRead},
    // "Read": the stored values of the position in the save area.
    {0x03, &Positions::PosZoomSet, &Positions::PosFocusRead},
    {0x04, &Positions::PosFocusSet, &Positions::PosData1Read},
    {0x11, nullptr, &Positions::PosData2Read},
    {0x12, nullptr, &Positions::PosData3Read},
    {0x13, nullptr, nullptr},
    // "Current Read": where the lens is now.
    {0x05, &Positions::PosZoomSet, &Positions::PosNowFocusRead},
    {0x06, &Positions::PosFocusSet, &Positions::PosNowData1Read},
    {0x14, nullptr, &Positions::PosNowData2Read},
    {0x15, nullptr, &Positions::PosNowData3Read},
    {0x16, nullptr, nullptr},
    // "Save" stores the zoom, and its answer sends the focus.
    {0x80, &Positions::PosZoomSet, &Positions::PosFocusSave},
    {0x81, &Positions::PosFocusSet, nullptr},
};

uint8_t low(int v) { return static_cast<uint8_t>(v & 0xFF); }

}  // namespace

std::optional<uint16_t> positionValue(const std::string& text) {
  if (text.size() == 4) return static_cast<uint16_t>(text::sdec4Value(text) & 0xFFFF);
  if (text.size() != 5) return std::nullopt;
  long v = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v < 10000 || v > 0x7FFF) return std::nullopt;
  return static_cast<uint16_t>(v);
}

Positions::Positions(ModuleContext& ctx) : link_(ctx.link) {
  declarePosPage(*ctx.pages.PosSheet);
  declareEasy(*ctx.pages.TitleSheet);
  declareEasy2(*ctx.pages.AGCSheet);
  bindEvents();

  for (const PosRow& r : kPosRows) {
    ReplyRow row{kPos, r.r1, {}, {}};
    if (r.decode) row.decode = [this, d = r.decode] { (this->*d)(); };
    if (r.next) row.next = [this, n = r.next] { (this->*n)(); };
    posRows_.push_back(std::move(row));
  }
  ctx.router.setReplyHandler("Trans_end_Pos", [this] { Trans_end_Pos(); });
  ctx.router.setPageRead("PosRead", [this] { PosRead(); });
}

void Positions::bindEvents() {
  PosSave->onClick = [this] { PosSaveClick(); };
  PosLoad->onClick = [this] { PosLoadClick(); };
  load_pos->onClick = [this] { load_posClick(); };
  OSDM->onClick = [this] { OSDMClick(); };
  PoOSD->onClick = [this] { PoOSDClick(); };
  AlSave->onClick = [this] { AlSaveClick(); };
  AlSaveE->onClick = [this] { AlSaveEClick(); };
  DefPosSave->onClick = [this] { DefPosSaveClick(); };
  P_ON_P_UpDown->onClick = [this](bool) { P_ON_P_UpDownClick(); };
  P_ON_POS->onClick = [this] { P_ON_POSClick(); };
  save_pos->onClick = [this] { save_posClick(); };
  PosReadx->onClick = [this] { PosReadxClick(); };
  PosNowRead->onClick = [this] { PosNowReadClick(); };
}

void Positions::sendNumber(uint8_t c1, int number) { link_.send(kPos, c1, low(number), 0, 0, 2); }

uint16_t Positions::replyValue() const { return static_cast<uint16_t>(link_.R(3) << 8 | link_.R(4)); }

// --- commands ---

void Positions::PosSaveClick() {
  if (!link_.Trans_chk()) return;
  auto zoom = positionValue(PosZoom->text());
  if (!zoom) return;
  // The focus half goes to the position the zoom half went to, whatever the up-down shows by
  // the time the answer comes.
  savePosition_ = low(PosSaveUD->position());
  link_.send(kPos, 0x80, savePosition_, static_cast<uint8_t>(*zoom >> 8), low(*zoom), 4);
}

void Positions::PosFocusSave() {
  if (!link_.Trans_chk()) return;
  auto focus = positionValue(PosFocus->text());
  if (!focus) return;  // the save ends with the zoom alone stored
  link_.send(kPos, 0x81, savePosition_, static_cast<uint8_t>(*focus >> 8), low(*focus), 4);
}

void Positions::PosLoadClick() {
  // "OFF" is no position to go to, even on an idle link.
  if (PosLoad->itemIndex() <= 0) return;
  sendNumber(0x82, PosLoad->itemIndex());
}

void Positions::load_posClick() { sendNumber(0x82, PosUpDown1->position()); }
void Positions::OSDMClick() { sendNumber(0x83, OSDM->checked() ? 1 : 0); }
void Positions::PoOSDClick() { sendNumber(0x83, PoOSD->itemIndex()); }
void Positions::AlSaveClick() { sendNumber(0x85, AlSaveUD->position()); }
void Positions::AlSaveEClick() { sendNumber(0x85, AlarmUpDown1->position()); }
void Positions::DefPosSaveClick() { sendNumber(0x8D, DefPosUD->position()); }
void Positions::P_ON_P_UpDownClick() { sendNumber(0x8D, P_ON_P_UpDown->position()); }
void Positions::P_ON_POSClick() { sendNumber(0x8F, P_ON_POS->itemIndex()); }
void Positions::save_posClick() { sendNumber(0x90, PosUpDown1->position()); }
void Positions::PosReadxClick() { PosZoomRead(); }
void Positions::PosNowReadClick() { link_.send(kPos, 0x05, 0, 0, 0, 1); }

// --- reads ---

void Positions::PosRead() { link_.send(kPos, 0x00, 0, 0, 0, 1); }
void Positions::PosRead2() { link_.send(kPos, 0x01, 0, 0, 0, 1); }
void Positions::PosRead3() { link_.send(kPos, 0x02, 0, 0, 0, 1); }
void Positions::PosRead4() { link_.send(kPos, 0x10, 0, 0, 0, 1); }
void Positions::PONPOSRead() { link_.send(kPos, 0x10, 0, 0, 0, 1); }
void Positions::PosZoomRead() { sendNumber(0x03, PosSaveUD->position()); }
void Positions::PosFocusRead() { sendNumber(0x04, PosSaveUD->position()); }
void Positions::PosData1Read() { sendNumber(0x11, PosSaveUD->position()); }
void Positions::PosData2Read() { sendNumber(0x12, PosSaveUD->position()); }
void Positions::PosData3Read() { sendNumber(0x13, PosSaveUD->position()); }
void Positions::PosNowFocusRead() { link_.send(kPos, 0x06, 0, 0, 0, 1); }
void Positions::PosNowData1Read() { link_.send(kPos, 0x14, 0, 0, 0, 1); }
void Positions::PosNowData2Read() { link_.send(kPos, 0x15, 0, 0, 0, 1); }
void Positions::PosNowData3Read() { link_.send(kPos, 0x16, 0, 0, 0, 1); }

// --- decoders ---

void Positions::PosSet() {
  OSDM->setChecked(link_.R(3) != 0);
  PoOSD->setItemIndex(link_.R(3));
}

void Positions::PosSet2() {
  AlSaveUD->setPosition(link_.R(3));
  AlarmUpDown1->setPosition(link_.R(3));
}

void Positions::PosSet3() {
  PosLoad->setItemIndex(link_.R(2));
  PosSaveUD->setPosition(link_.R(2));
  PosUpDown1->setPosition(link_.R(2));
}

void Positions::PosSet4() { DefPosUD->setPosition(link_.R(2)); }

void Positions::PONPOSSet() {
  P_ON_POS->setItemIndex(link_.R(2));
  P_ON_P_UpDown->setPosition(link_.R(3));
}

void Positions::PosZoomSet() { PosZoom->setText(text::sdec4(replyValue())); }
void Positions::PosFocusSet() { PosFocus->setText(text::sdec4(replyValue())); }

void Positions::Trans_end_Pos() {
  // Only answers of class 0x84 count here; rows are found by the command sent and the reply's
  // sub-command.
  if (!Link::isErrorReplyByte(link_.R(0)) && link_.R(0) != kPos) {
    link_.clearBusy();
    return;
  }
  runReplyTable(link_, posRows_, MatchBy::CommandClass);
}

}  // namespace velnor
