// Reads, decoders and the "Oth" page chain of the system picture options.
#include <string>

#include "picture/system_options.h"
#include "toolkit/control.h"
#include "toolkit/value_text.h"

namespace velnor {
namespace {

constexpr uint8_t kClass = 0x86;

}  // namespace

void SystemOptions::OtherRead() { link_.send(kClass, 0x00, 0, 0, 0, 1); }
void SystemOptions::OtherRead2() { link_.send(kClass, 0x01, 0, 0, 0, 1); }
void SystemOptions::OtherRead3() { link_.send(kClass, 0x02, 0, 0, 0, 1); }
void SystemOptions::OtherRead4() { link_.send(kClass, 0x03, 0, 0, 0, 1); }
void SystemOptions::OtherRead5() { link_.send(kClass, 0x04, 0, 0, 0, 1); }
void SystemOptions::APCRead() { link_.send(kClass, 0x08, 0, 0, 0, 1); }
void SystemOptions::FreezeRead() { link_.send(kClass, 0x09, 0, 0, 0, 1); }
void SystemOptions::ReverseRead() { link_.send(kClass, 0x0A, 0, 0, 0, 1); }
void SystemOptions::DayNightRead() { link_.send(kClass, 0x10, 0, 0, 0, 1); }
void SystemOptions::OtherRead6() { link_.send(kClass, 0x11, 0, 0, 0, 1); }
void SystemOptions::BLUERead() { link_.send(kClass, 0x13, 0, 0, 0, 1); }

void SystemOptions::OtherSet() {
  // The "Oth" page's preset choice is an action, not a state: it always falls back to "CANCEL".
  Preset->setItemIndex(0);
  Default->setItemIndex(link_.R(2));
  FPreset->setItemIndex(link_.R(2));
  Initial->setItemIndex(link_.R(3));
  InitialE->setItemIndex(link_.R(3));
}

void SystemOptions::OtherSet2() {
  HRev->setItemIndex(link_.R(2));
  NSHRev->setItemIndex(link_.R(2));
  HReverse->setChecked(link_.R(2) != 0);
  VRev->setItemIndex(link_.R(3));
  NSVRev->setItemIndex(link_.R(3));
  VReverse->setChecked(link_.R(3) != 0);
  Nega->setItemIndex(link_.R(4));
  PosiNega->setItemIndex(link_.R(4));
}

void SystemOptions::OtherSet3() {
  const uint8_t on = link_.R(2);
  Phase->setItemIndex(on);
  FPhase->setItemIndex(on);
  Sync->setItemIndex(on);
  PhaseUD->setEnabled(on != 0);
  PhaseLevel->setEnabled(on != 0);
  const auto pos = static_cast<uint16_t>((link_.R(3) << 8) | link_.R(4));
  PhDisp->setText(text::sdec4(pos));
  phaseRead_ = pos;
  PhaseUD->setPosition(pos);
}

void SystemOptions::OtherSet4() {
  PhaseUD->setRange(0, (link_.R(2) << 8) | link_.R(3));
  // The position may have been read while the old maximum still cut it short (the chains read
  // the position first): show it again under the camera's own maximum.
  PhaseUD->setPosition(phaseRead_ >= 0 ? phaseRead_ : PhaseUD->position());
  // A smaller maximum cuts the position without rewriting the edit beside it.
  PhaseLevel->setText(std::to_string(PhaseUD->position()));
}

void SystemOptions::OtherSet5() {
  Gamma->setItemIndex(link_.R(2));
  GammaE->setItemIndex(link_.R(2));
  Language->setItemIndex(link_.R(3));
  langu_sel->setItemIndex(link_.R(3));
  RunMark->setItemIndex(link_.R(4));
}

void SystemOptions::APCSet() {
  HGain->setItemIndex(link_.R(2));
  HGainBar->setPosition(link_.R(2));
  VGain->setItemIndex(link_.R(3));
  VGainBar->setPosition(link_.R(3));
}

void SystemOptions::FreezeSet() {
  Freeze->setItemIndex(link_.R(2));
  FreezeE->setItemIndex(link_.R(2));
  FreezeMode->setItemIndex(link_.R(3));
  // The push-switch function rides on the freeze read.
  if (auto* pushSw = form_.findAs<tk::RadioGroup>("PushSW")) pushSw->setItemIndex(link_.R(4));
}

void SystemOptions::ReverseSet() {
  hrev_disp->setCaption(link_.R(2) != 0 ? "H-Reverse" : "Not H-Reverse");
  vrev_disp->setCaption(link_.R(3) != 0 ? "V-Reverse" : "Not V-Reverse");
}

void SystemOptions::DayNightSet() {
  const uint8_t mode = link_.R(2);
  Chroma->setItemIndex(mode);
  chromaE->setItemIndex(mode);
  DayNight->setItemIndex(mode);
  // The factory panel offers only the automatic (2) and external (3) modes.
  if (mode == 0x02) FDayNight->setItemIndex(0);
  if (mode == 0x03) FDayNight->setItemIndex(1);
  ChromaAutoLv->setItemIndex(link_.R(3));
  DayNightLv->setItemIndex(link_.R(3));
}

void SystemOptions::OtherSet6() {
  eep_no_save->setItemIndex(link_.R(2));
  rec_chk_dpt->setItemIndex(link_.R(3));
  rev_chk->setItemIndex(link_.R(4));
}

void SystemOptions::BLUESet() {
  BlueBack->setItemIndex(link_.R(2));
  ColorBar->setItemIndex(link_.R(3));
}

// The page chain, and the write replies the page shows: the camera answers a reverse write with
// the reverse block and a phase write with the phase block; other write replies are not shown.
void SystemOptions::buildChain() {
  auto reverse = [this] { OtherSet2(); };
  auto phase = [this] { OtherSet3(); };
  chain_ = {
      {kClass, 0x00, [this] { OtherSet(); }, [this] { OtherRead2(); }},
      {kClass, 0x01, [this] { OtherSet2(); }, [this] { OtherRead3(); }},
      {kClass, 0x02, [this] { OtherSet3(); }, [this] { OtherRead4(); }},
      {kClass, 0x03, [this] { OtherSet4(); }, [this] { OtherRead5(); }},
      {kClass, 0x04, [this] { OtherSet5(); }, [this] { FreezeRead(); }},
      {kClass, 0x09, [this] { FreezeSet(); }, [this] { DayNightRead(); }},
      {kClass, 0x10, [this] { DayNightSet(); }, [this] { OtherRead6(); }},
      {kClass, 0x11, [this] { OtherSet6(); }, [this] { ReverseRead(); }},
      {kClass, 0x0A, [this] { ReverseSet(); }, nullptr},
      {kClass, 0x82, reverse, nullptr},
      {kClass, 0x83, reverse, nullptr},
      {kClass, 0x88, reverse, nullptr},
      {kClass, 0x89, reverse, nullptr},
      {kClass, 0x85, phase, nullptr},
      {kClass, 0x86, phase, nullptr},
  };
}

void SystemOptions::Trans_end_Other() { runReplyTable(link_, chain_); }

}  // namespace velnor
