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

void DefectAuto::runSend(uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3, uint8_t c4, int n) {
  if (link_.send(c0, c1, c2, c3, c4, n)) runCommand = link_.framesSent;
}

// Arming the detector ends a search paused between passes: its next pass would find the
// detector's state changed under it.
void DefectAuto::Go1Click() {
  if (!link_.Trans_chk()) return;
  AutoKizuTimer->stop();
  run = Run::Preparing;
  session_.toolSubMode = kPrepareMode;
  accepted = 0;
  runSend(kDetector, 0x80, 0x01, 0, 0, 2);
}

void DefectAuto::KizuSensWrite() { runSend(0x81, 0x81, static_cast<uint8_t>(KSUpDown->position()), 0, 0, 2); }

// A run starts from slot A and knows no earlier position. The MISS verdict belongs to the run
// that found it: a later run that fills every slot must not report it again.
void DefectAuto::KizuAutoClick() {
  if (!link_.Trans_chk()) return;
  KizuAuto->setEnabled(false);
  lastH = lastV = 0;
  slot = 1;
  miss = false;
  writePending = false;
  run = Run::Searching;
  session_.toolSubMode = kSearchMode;
  AutoKizuRead(1);
}

void DefectAuto::AutoKizuRead(uint8_t measurement) { runSend(kDetector, measurement, 0, 0, 0, 1); }

// The table has slots A..O (indices 0x00..0x0E) and nothing else: a slot number outside it is
// never written; the run ends instead.
void DefectAuto::Auto_Kizu_Write() {
  if (!slotInTable()) {
    Auto_Kizu_End1();
    return;
  }
  runSend(kDetector, 0x81, static_cast<uint8_t>(slot - 1), static_cast<uint8_t>((m[0] >> 8) & 0x03),
          static_cast<uint8_t>(m[0] & 0xFF), 4);
}

void DefectAuto::Auto_Kizu_Write2() {
  if (!slotInTable()) {
    Auto_Kizu_End1();
    return;
  }
  uint8_t flags = (m[0] == 0 && m[1] == 0) ? 0 : defect::kOn;
  runSend(kDetector, 0x82, static_cast<uint8_t>(slot - 1), static_cast<uint8_t>(flags | ((m[1] >> 8) & 0x01)),
          static_cast<uint8_t>(m[1] & 0xFF), 4);
}

void DefectAuto::Auto_Kizu_End1() { runSend(kDetector, 0x80, 0x00, 0, 0, 2); }
void DefectAuto::Auto_Kizu_End2() { runSend(0x86, 0x80, 0x01, 0, 0, 2); }

// The pause is one-shot. The next pass belongs to "Tool": once the page has been left the run is
// over, as it is when the page is left during a pass, and the detector's answers must not
// reach another page's handler (the "Kiz" page would take them as its own read and write a
// slot). A command still outstanding, or a sub-mode another operation has set meanwhile, means
// something else has the link: the run stops there too.
void DefectAuto::AutoKizuTimerTimer() {
  AutoKizuTimer->stop();
  if (run != Run::Searching) return;
  if (tabs_.activePage() != toolPage_ || !link_.Trans_chk() || session_.toolSubMode != kSearchMode) {
    run = Run::Idle;
    return;
  }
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
  if (!slotInTable()) {
    // No slot left to fill: the run ends as after fifteen.
    writePending = false;
    slot = kFinished - 1;
    return;
  }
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

// A reply that does not answer the run's latest command (a finished run's sub-mode still
// routing here, or another command sent since) only frees the link; unless the run is pausing
// between passes, it also ends the run, whose own answer has gone elsewhere. The run is over
// when its reply sends nothing further and no pause is running.
void DefectAuto::Trans_end_Tool2() {
  bool ours = run != Run::Idle && link_.framesSent == runCommand;
  if (!ours) {
    link_.clearBusy();
    if (!AutoKizuTimer->running()) run = Run::Idle;
    return;
  }
  uint64_t before = link_.framesSent;
  if (run == Run::Preparing) {
    go1Reply();
  } else {
    go2Reply();
  }
  if (link_.framesSent == before && !AutoKizuTimer->running()) run = Run::Idle;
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
