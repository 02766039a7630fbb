#include "shell/tool_inputs.h"

#include <string>

#include "toolkit/control.h"

namespace velnor {
namespace {

// What to send next rather than what the camera holds: addresses and counts to act on, repeat
// ticks of the test cycles, file-name and write options, the sampling area of the motion read.
// Register data, white-adjust values and motion figures are the camera's, read on demand: they
// stay unread until a person reads them.
constexpr const char* kToolInputs[] = {
    // EASY, EASY2
    "CommID", "MarkI", "MarkIUpDown1", "CurrentCheck", "PositionNo", "AlarmNo", "P_ON_POS_E", "pm_saveE",
    "mask_reverse", "mask_sel", "mask_q", "mask_q_UpDown",
    // ALC, Col, Len, Pos: the test cycles' repeats and positions to store or go to
    "IRepeat", "Icpcstop", "IRRepeat", "Lens_Repeat", "Lens_Repeat_Time", "Pos_Repeat", "Pos_Repeat_time",
    "PosSaveEdit", "AlmPosEdit", "dpt_xe", "dpt_ye", "dpt_w",
    // Mot
    "mot_diff", "mot_iv", "mot_ivUD", "mot_it_fix", "mot_rep",
    // Oth
    "PhCnt", "PhUpDown",
    // Fac, Tool: file names and the defect search's figures
    "FSameName", "TSameName", "KizuPeak", "KPUpDown", "SendDef",
    // Kiz: the defect table's entry and step
    "kin_x1", "kin_y1", "kin_p1", "kin_x2", "kin_y2", "kin_p2", "KIZU_STEP", "KIZU_STEP_UpDown", "Kizu_cur",
    // DSP, EEP: which register or word to read or write, and how
    "DSPAdr", "DSPWrite", "DSPMask", "DSPAdr2", "DSPWrite2", "DSPMask2", "EEPAdr2", "EEPAdr3", "RAMWrite",
    "DZStop"};

// Grids whose cells (PREFIX01, PREFIX02, ...) are inputs.
constexpr const char* kToolInputGrids[] = {"Mos"};

}  // namespace

void markToolInputs(tk::Form& form) {
  for (const char* name : kToolInputs) {
    if (tk::Control* c = form.find(name)) c->cameraValue = false;
  }
  for (const char* prefix : kToolInputGrids) {
    for (int k = 1; k < 100; ++k) {
      const std::string n = std::string(prefix) + (k < 10 ? "0" : "") + std::to_string(k);
      tk::Control* c = form.find(n);
      if (!c) break;
      c->cameraValue = false;
    }
  }
}

}  // namespace velnor
