// The search of "Go1"/"Go2": arming the detector, the five measurements of a pass, the
// acceptance test, the two writes of an accepted slot, the pause between passes and the report.
#include <cstdlib>
#include <vector>

#include "link/reply_table.h"
#include "maintenance/defect_auto.h"
#include "toolkit/control.h"
#include "toolkit/dialogs.h"
#include "toolkit/value_text.h"

namespace velnor {
namespace {

constexpr uint8_t kDetector = 0x9A;
constexpr int8_t kSearchMode = 2, kPrepareMode = 3;
constexpr int kFinished = defect::kSlots + 1;

}  // namespace

void DefectAuto::Go1Click() {
  if (!link_.Trans_chk()) return;
  session_.toolSubMode = kPrepareMode;
  accepted = 0;
  link_.send(kDetector, 0x80, 0x01, 0, 0, 2);
}

void DefectAuto::KizuSensWrite() {
  link_.send(0x81, 0x81, static_cast<uint8_t>(KSUpDown->position()), 0, 0, 2);
}

// A run starts from slot A and knows no earlier position. The MISS verdict belongs to the run
// that found it: a later run that fills every slot must not report it again.
void DefectAuto::KizuAutoClick() {
  if (!link_.Trans_chk()) return;
  KizuAuto->setEnabled(false);
  lastH = lastV = 0;
  slot = 1;
  miss = false;
  writePending = false;
  session_.toolSubMode = kSearchMode;
  AutoKizuRead(1);
}

void DefectAuto::AutoKizuRead(uint8_t measurement) { link_.send(kDetector, measurement, 0, 0, 0, 1); }

void DefectAuto::Auto_Kizu_Write() {
  link_.send(kDetector, 0x81, static_cast<uint8_t>(slot - 1), static_cast<uint8_t>((m[0] >> 8) & 0x03),
             static_cast<uint8_t>(m[0] & 0xFF), 4);
}

void DefectAuto::Auto_Kizu_Write2() {
  uint8_t flags = (m[0] == 0 && m[1] == 0) ? 0 : defect::kOn;
  link_.send(kDetector, 0x82, static_cast<uint8_t>(slot - 1), static_cast<uint8_t>(flags | ((m[1] >> 8) & 0x01)),
             static_cast<uint8_t>(m[1] & 0xFF), 4);
}

void DefectAuto::Auto_Kizu_End1() { link_.send(kDetector, 0x80, 0x00, 0, 0, 2); }
void DefectAuto::Auto_Kizu_End2() { link_.send(0x86, 0x80, 0x01, 0, 0, 2); }

// The pause is one-shot. A command still outstanding when it ends means something else has
// the link: the run stops there.
void DefectAuto::AutoKizuTimerTimer() {
  AutoKizuTimer->stop();
  if (!link_.Trans_chk()) return;
  AutoKizuRead(1);
}

void DefectAuto::AutoKizuSet(int measurement) {
  m[static_cast<size_t>(measurement - 1)] = static_cast<uint16_t>(link_.R(2) << 8 | link_.R(3));
  if (measurement == 5) evaluate();
}

// A candidate is a defect when both fields see it at the same place (one pixel of play), it is
// brighter than the threshold, and it is not the pixel just stored (the correction did not
// take: the operator must place that one by hand).
void DefectAuto::evaluate() {
  int h1 = m[0] & 0x3FF, v1 = m[1] & 0x1FF, h2 = m[3] & 0x3FF, v2 = m[4] & 0x1FF;
  unsigned level = m[2];
  unsigned threshold = static_cast<unsigned>(KPUpDown->position()) * 16;
  bool repeated = h1 == lastH && v1 == lastV;
  if (std::abs(h1 - h2) > 1 || std::abs(v1 - v2) > 1 || level <= threshold || repeated) {
    miss = repeated && h1 != 0 && v1 != 0;
    accepted = slot - 1;
    slot = kFinished - 1;  // the step after the stop test ends the run
    writePending = false;
    return;
  }
  lastH = static_cast<uint16_t>(h1);
  lastV = static_cast<uint16_t>(v1);
  // The row shows what the two writes store: the position, ON unless the pixel is (0, 0), and
  // the F and R flags clear, since the V write carries neither.
  Row& r = rows[static_cast<size_t>(slot - 1)];
  r.H->setText(text::hex4(static_cast<uint16_t>(h1)));
  r.V->setText(text::hex4(static_cast<uint16_t>(v1)));
  r.ON->setChecked(!(m[0] == 0 && m[1] == 0));
  r.F->setChecked(false);
  r.R->setChecked(false);
  if (slot == defect::kSlots) accepted = defect::kSlots;
  writePending = true;
}

void DefectAuto::report() {
  dialogs_.message(kEndCaption, "KIZU=" + std::to_string(accepted), tk::Buttons::OkCancel);
  if (miss) dialogs_.message(kMissCaption, kMissText, tk::Buttons::OkCancel);
}

void DefectAuto::Trans_end_Tool2() {
  if (session_.toolSubMode == kPrepareMode) {
    go1Reply();
  } else {
    go2Reply();
  }
}

void DefectAuto::go1Reply() { runReplyTable(link_, prepareRows_); }
void DefectAuto::go2Reply() { runReplyTable(link_, searchRows_); }

void DefectAuto::declareRows() {
  prepareRows_ = {
      {kDetector, 0x80, nullptr, [this] { KizuSensWrite(); }},
      {0x81, -1, [this] { KizuAuto->setEnabled(true); }, nullptr},
  };
  searchRows_ = {
      {kDetector, 0x01, [this] { AutoKizuSet(1); }, [this] { AutoKizuRead(2); }},
      {kDetector, 0x02, [this] { AutoKizuSet(2); }, [this] { AutoKizuRead(3); }},
      {kDetector, 0x03, [this] { AutoKizuSet(3); }, [this] { AutoKizuRead(4); }},
      {kDetector, 0x04, [this] { AutoKizuSet(4); }, [this] { AutoKizuRead(5); }},
      {kDetector, 0x05, [this] { AutoKizuSet(5); },
       [this] {
         if (writePending) {
           Auto_Kizu_Write();
         } else {
           Auto_Kizu_End1();
         }
       }},
      {kDetector, 0x81, nullptr, [this] { Auto_Kizu_Write2(); }},
      {kDetector, 0x82, [this] { ++slot; },
       [this] {
         if (slot <= defect::kSlots) {
           AutoKizuTimer->start();
         } else {
           Auto_Kizu_End1();
         }
       }},
      {kDetector, 0x80, [this] { report(); }, [this] { Auto_Kizu_End2(); }},
  };
}

}  // namespace velnor
