/*
 * Runs the 48-cell motion grid of class 0x85: the motion-area checkboxes on "Mot" and "EASY2", the
 * table of per-cell motion values, the happen read-out and the sampling tool. MotionSettings'
 * reply rows call the reads and decoders here in chain order. Area clicks pack the half that holds
 * the clicked cell into three bytes with area_map and write it. Motion values are stored in the
 * session's current and previous arrays; the "Read" button copies current into previous before a
 * new run, so "Diff" shows the change between runs. Sampling sends two grid rows per frame with
 * the inspect value, and the answer fills the disabled Mok grid.
 */
#include "lens_motion/motion_grid.h"

#include <algorithm>

#include "toolkit/control.h"
#include "toolkit/value_text.h"

namespace velnor {
namespace {

constexpr uint8_t kClass = 0x85;
// Index 0 is the first half of the cells and index 1 the second, both for reads and for writes.
constexpr uint8_t kAreaRead[2] = {0x12, 0x13};
constexpr uint8_t kAreaWrite[2] = {0x84, 0x85};
constexpr uint8_t kDataRead = 0x20, kDiffDataRead = 0x21, kHappenRead = 0x22;
// First sub-command of the three sampling frames, quick and normal.
constexpr uint8_t kSampleQuick = 0x9C, kSampleNormal = 0x98;
// Frame f covers grid rows 2f and 2f + 1.
constexpr int kSampleRowsPerFrame = 2;
constexpr int kColumns = area_map::kColumns;
constexpr int kRows = area_map::kRows;

const char* const kHappen = "Happen!";
const char* const kBlank = " ";

}  // namespace

namespace motion_cells {

std::string cellName(int k) {
  // Numbers outside 0..kCells-1 give two spaces, so a blank label is shown for them.
  if (k < 0 || k >= area_map::kCells) return "  ";
  // Column letter, then row digit; for example, k = kColumns + 2 gives "C2".
  return {static_cast<char>('A' + k % kColumns), static_cast<char>('1' + k / kColumns)};
}

uint8_t samplingByte(const area_map::Cells& cells, int row) {
  uint8_t bits = 0;
  for (int c = 0; c < kColumns; ++c) {
    // Column 0 goes to bit 7 and column c to 0x80 >> c; for example, columns 0 and 2 give 0xA0.
    if (cells.test(static_cast<size_t>(row * kColumns + c))) bits = static_cast<uint8_t>(bits | (0x80u >> c));
  }
  return bits;
}

void setSamplingRow(area_map::Cells& cells, int row, uint8_t bits) {
  // The inverse of samplingByte: it sets or clears all kColumns cells of the row from the bits.
  for (int c = 0; c < kColumns; ++c) cells.set(static_cast<size_t>(row * kColumns + c), (bits & (0x80u >> c)) != 0);
}

}  // namespace motion_cells

MotionGrid::MotionGrid(ModuleContext& ctx)
    : link_(ctx.link), current_(ctx.session.motionData[0]), previous_(ctx.session.motionData[1]) {
  declareMotArea(ctx);
  declareEasy2Area(ctx);
  declareMotionData(ctx);
  declareSampling(ctx);
}

void MotionGrid::declareMotArea(ModuleContext& ctx) {
  auto& group = tk::groupOn(*ctx.pages.MotionSheet, "MoArea", "Motion Area 1");
  MoArea2 = &group.add<tk::Panel>("MoArea2");
  MoCheck = area_map::declareGrid(*MoArea2, "MoCheck", "");
  for (int i = 0; i < kCells; ++i) {
    // halfOf is given the 1-based cell number. A cell in the first half sends the first half, and
    // any other cell the second.
    bool first = area_map::halfOf(i + 1) == 0;
    MoCheck[static_cast<size_t>(i)]->onClick = [this, first] { first ? MoAreaSend() : MoAreaSend2(); };
  }
}

void MotionGrid::declareEasy2Area(ModuleContext& ctx) {
  auto& motion = tk::groupOn(*ctx.pages.AGCSheet, "GroupBox69", "MOTION");
  GroupBox70 = &tk::groupOn(motion, "GroupBox70", "Motion Area");
  Panel5 = &GroupBox70->add<tk::Panel>("Panel5");
  MoCheckE = area_map::declareGrid(*Panel5, "MoCheck", "E");
  for (int i = 0; i < kCells; ++i) {
    bool first = area_map::halfOf(i + 1) == 0;
    MoCheckE[static_cast<size_t>(i)]->onClick = [this, first] { first ? MoAreaSendE() : MoAreaSend2E(); };
  }
}

void MotionGrid::declareMotionData(ModuleContext& ctx) {
  auto& group = tk::groupOn(*ctx.pages.MotionSheet, "GroupBox62", "Motion Data");
  group.layout.span = 2;
  // Column letters over the edits, row digits beside them.
  constexpr int kDigitWidth = 12, kCellWidth = 44;
  group.add<tk::Label>("mot_col", kBlank).layout.width = kDigitWidth;
  for (int c = 0; c < kColumns; ++c) {
    const std::string letter(1, static_cast<char>('A' + c));
    auto& l = group.add<tk::Label>("mot_col" + letter, letter);
    l.layout.newRow = false;
    l.layout.width = kCellWidth;
  }
  for (int r = 0; r < kRows; ++r) {
    const std::string digit(1, static_cast<char>('1' + r));
    group.add<tk::Label>("mot_row" + digit, digit).layout.width = kDigitWidth;
    for (int c = 0; c < kColumns; ++c) {
      const std::string name = std::string("mot_") + static_cast<char>('a' + c) + digit;
      auto& e = group.add<tk::Edit>(name, kBlank);
      e.setReadOnly(true);
      e.layout.newRow = false;
      e.layout.width = kCellWidth;
      // Stored in cell order r * kColumns + c, the same index the data replies use.
      mot_cell[static_cast<size_t>(r * kColumns + c)] = &e;
    }
  }
  mot_happen = &group.add<tk::Label>("mot_happen", "happen");
  mot_max_h = &group.add<tk::Label>("mot_max_h", "hmax");
  mot_max_h->layout.newRow = false;
  mot_max = &group.add<tk::Label>("mot_max", "max");
  mot_max->layout.newRow = false;
  mot_max->hide();
  MotDR = &group.add<tk::Button>("MotDR", "Read");
  mot_diff = &group.add<tk::CheckBox>("mot_diff", "Diff");
  mot_diff->layout.newRow = false;
  MotDD = &group.add<tk::Button>("MotDD", "Diff Read");
  MotDD->layout.newRow = false;
  MotDR->onClick = [this] { MotDRClick(); };
  mot_diff->onClick = [this] { mot_diffClick(); };
  MotDD->onClick = [this] { MotDDClick(); };
}

void MotionGrid::declareSampling(ModuleContext& ctx) {
  auto& group = tk::groupOn(*ctx.pages.MotionSheet, "GroupBox24", "Motion Detect");
  Panel3 = &group.add<tk::Panel>("Panel3");
  Mos = area_map::declareGrid(*Panel3, "Mos", "");
  // All cells start ticked, so a first "Get" samples the whole grid.
  for (tk::CheckBox* box : Mos) box->setChecked(true);
  Panel4 = &group.add<tk::Panel>("Panel4");
  Panel4->layout.newRow = false;
  Panel4->setEnabled(false);  // shows the answer only
  Mok = area_map::declareGrid(*Panel4, "Mok", "");
  mot_iv = &group.add<tk::Edit>("mot_iv", "8", 3);
  mot_iv->layout.label = "Inspect Value";
  mot_iv->layout.width = 40;
  mot_ivUD = &group.add<tk::UpDown>("mot_ivUD", 1, 128, 8, mot_iv);
  mot_ivUD->layout.newRow = false;
  mot_get = &group.add<tk::Button>("mot_get", "Get");
  // Ticked by default, so sampling uses the quick sub-commands unless it is cleared.
  mot_it_fix = &group.add<tk::CheckBox>("mot_it_fix", "quick", true);
  mot_it_fix->layout.newRow = false;
  mot_rep = &group.add<tk::CheckBox>("mot_rep", "Repeat");
  mot_rep->layout.newRow = false;
  mot_get->onClick = [this] { mot_getClick(); };
}

// -- reads --

void MotionGrid::MotionAreaRead1() { link_.send(kClass, kAreaRead[0], 0, 0, 0, 1); }
void MotionGrid::MotionAreaRead2() { link_.send(kClass, kAreaRead[1], 0, 0, 0, 1); }
void MotionGrid::MotionDataRead(int cell) { link_.send(kClass, kDataRead, static_cast<uint8_t>(cell), 0, 0, 2); }
void MotionGrid::MotionDataRead2(int cell) {
  link_.send(kClass, kDiffDataRead, static_cast<uint8_t>(cell), 0, 0, 4);
}
void MotionGrid::MotionAreaHapRead() { link_.send(kClass, kHappenRead, 0, 0, 0, 1); }

void MotionGrid::sendSample(int frame) {
  // Nothing is sent if Trans_chk fails; in a repeat chain that also ends the chain.
  if (!link_.Trans_chk()) return;
  area_map::Cells cells = area_map::read(Mos);
  // The base sub-command plus the frame number; for example, quick frame 2 gives kSampleQuick + 2,
  // which MotionSettings decodes with MotionGetSet3.
  uint8_t sub = static_cast<uint8_t>((mot_it_fix->checked() ? kSampleQuick : kSampleNormal) + frame);
  int row = frame * kSampleRowsPerFrame;
  // The two row bytes of the frame, then the inspect value (1..128) as the third byte.
  link_.send(kClass, sub, motion_cells::samplingByte(cells, row), motion_cells::samplingByte(cells, row + 1),
             static_cast<uint8_t>(mot_ivUD->position()), 4);
}

void MotionGrid::MotionGet1() { sendSample(0); }
void MotionGrid::MotionGet2() { sendSample(1); }
void MotionGrid::MotionGet3() { sendSample(2); }

// -- decoders --

void MotionGrid::setHalf(int half) {
  // Reply bytes 2..4 are the three packed bytes of one half.
  area_map::HalfBytes b{link_.R(2), link_.R(3), link_.R(4)};
  // Both grids take the same bytes, so "Mot" and "EASY2" show the same area.
  area_map::applyHalf(MoCheck, half, b);
  area_map::applyHalf(MoCheckE, half, b);
}

void MotionGrid::MotionAreaSet1() { setHalf(0); }
void MotionGrid::MotionAreaSet2() { setHalf(1); }

int32_t MotionGrid::shown(int k) const {
  const size_t i = static_cast<size_t>(k);
  // With "Diff" ticked, the cell shows the current value minus the previous run's value; otherwise
  // just the current value.
  return mot_diff->checked() ? current_[i] - previous_[i] : current_[i];
}

void MotionGrid::MotionDataSet() {
  int k = link_.R(2);
  // A cell past the grid has no edit and no place in the tables: it must not overwrite cell 0.
  if (k >= kCells) return;
  // Signed 16-bit value; for example, bytes 0xFF and 0xFE give -2.
  int32_t v = static_cast<int16_t>(link_.R(3) << 8 | link_.R(4));
  // Only a 0x20 reply is stored in current_; a 0x21 reply is shown as received and leaves both
  // tables unchanged.
  if (link_.R(1) == kDataRead) {
    current_[k] = v;
    v = shown(k);
  }
  // The signed value is reinterpreted as unsigned only to fit the text helper's parameter.
  mot_cell[static_cast<size_t>(k)]->setText(text::sdec4Long(static_cast<uint32_t>(v)));
}

void MotionGrid::MotionAreaHapSet() {
  // "Happen!" is shown only when byte 4 is exactly 1. Bytes 2 and 3 are cell numbers, which
  // cellName turns into labels.
  mot_happen->setCaption(link_.R(4) == 1 ? kHappen : kBlank);
  mot_max_h->setCaption(motion_cells::cellName(link_.R(2)));
  mot_max->setCaption(motion_cells::cellName(link_.R(3)));
}

void MotionGrid::showSample(int frame) {
  for (int i = 0; i < kSampleRowsPerFrame; ++i) {
    int row = frame * kSampleRowsPerFrame + i;
    // A fresh, empty set per row; only that row's bits are filled, from reply byte 2 + i.
    area_map::Cells cells;
    motion_cells::setSamplingRow(cells, row, link_.R(2 + i));
    for (int c = 0; c < kColumns; ++c) {
      size_t k = static_cast<size_t>(row * kColumns + c);
      Mok[k]->setChecked(cells.test(k));
    }
  }
}

void MotionGrid::MotionGetSet1() { showSample(0); }
void MotionGrid::MotionGetSet2() { showSample(1); }
void MotionGrid::MotionGetSet3() { showSample(2); }

// -- handlers --

void MotionGrid::sendHalf(const area_map::Grid& grid, int half) {
  if (!link_.Trans_chk()) return;
  area_map::HalfBytes b = area_map::packHalf(area_map::read(grid), half);
  // The half's own write sub-command carries its three packed bytes.
  link_.send(kClass, kAreaWrite[half], b[0], b[1], b[2], 4);
}

void MotionGrid::MoAreaSend() { sendHalf(MoCheck, 0); }
void MotionGrid::MoAreaSend2() { sendHalf(MoCheck, 1); }
void MotionGrid::MoAreaSendE() { sendHalf(MoCheckE, 0); }
void MotionGrid::MoAreaSend2E() { sendHalf(MoCheckE, 1); }

void MotionGrid::MotDRClick() {
  if (!link_.Trans_chk()) return;
  // Keeps the last run as the baseline before the new run overwrites current_ cell by cell.
  std::copy(std::begin(current_), std::end(current_), std::begin(previous_));
  // Only cell 0 is read here; MotionSettings' rows continue cell by cell up to the happen read.
  MotionDataRead(0);
}

// Starts the 0x21 run at cell 0 without copying the tables; those replies are only displayed.
void MotionGrid::MotDDClick() { link_.send(kClass, kDiffDataRead, 0, 0, 0, 2); }

void MotionGrid::mot_diffClick() {
  // Redraws every cell from the tables, so any value shown from a 0x21 reply is replaced.
  for (int k = 0; k < kCells; ++k) mot_cell[static_cast<size_t>(k)]->setText(text::sdec4Long(static_cast<uint32_t>(shown(k))));
  mot_max->setCaption(kBlank);
}

void MotionGrid::mot_getClick() { MotionGet1(); }

// Checked by the third sampling frame's row to decide whether to start again at frame 1.
bool MotionGrid::repeating() const { return mot_rep->checked(); }

}  // namespace velnor
