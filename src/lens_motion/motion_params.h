// The page "MDP": the camera's internal motion detection parameters, two interval times and
// the detection threshold behind each of the ten motion levels, each with its own "send"
// button. The page's chain ends with the camera's line settings.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "link/reply_table.h"
#include "link/module.h"

namespace tk {
class Edit;
class UpDown;
class Button;
class GroupBox;
}  // namespace tk

namespace velnor {

// A threshold t (1..255) travels as 256 - t. A byte 0x00 stands for 256, one above what the
// level's up-down can hold.
constexpr uint8_t thresholdByte(int t) { return static_cast<uint8_t>((256 - t) & 0xFF); }
constexpr int thresholdOf(uint8_t b) { return 256 - b; }

class MotionParams : public Module {
 public:
  explicit MotionParams(ModuleContext& ctx);

  static constexpr int kLevels = 10;  // "MIN", "+1" .. "+8", "MAX"

  tk::GroupBox* GroupBox25;  // "Motion Detect Parameter"
  tk::Edit *mot_t_it, *mot_t_itf;
  tk::UpDown *mot_t_itUD, *mot_t_itfUD;
  tk::Button *mot_t_it_s, *mot_t_itf_s;
  std::array<tk::Edit*, kLevels> mot_t_l{};
  std::array<tk::UpDown*, kLevels> mot_t_lUD{};
  std::array<tk::Button*, kLevels> mot_t_l_s{};

  void mot_t_it_sClick();
  void mot_t_itf_sClick();
  void mot_t_l_sClick(int level);  // mot_t_l0_sClick .. mot_t_l9_sClick

  void MotIntRead();
  void MotInt2Read();
  void MotParaRead(int pair);
  void MotIntSet();
  void MotInt2Set();
  void MotParaSet();

  void Trans_end_MotPara();

  // The threshold level L shows: its up-down's position, or 256 when a reply byte 0x00 put
  // that in its edit.
  int threshold(int level) const;

 private:
  void showThreshold(int level, int t);

  Link& link_;
  Connection& connection_;
  std::vector<ReplyRow> rows_;
};

}  // namespace velnor
