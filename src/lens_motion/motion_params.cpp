/*
 * Builds the motion detection group on the MotPara page: two interval rows and ten level rows,
 * each an edit, a wrapping up-down and a "send" button that writes its value in class 0x85.
 * Reading starts from MotIntRead, which is registered as the page read. Each reply is found in
 * rows_ by the class sent and the reply's sub-command, decoded into the controls, and its next
 * step sends the following read: interval, interval fix, threshold pairs 0 to 4, then the
 * connection's CommIDRead2. Writes go out only when Trans_chk allows them, while reads send
 * without that check.
 */
#include "lens_motion/motion_params.h"

#include <string>

#include "toolkit/control.h"

namespace velnor {
namespace {

constexpr uint8_t kMotionClass = 0x85;
constexpr uint8_t kIntervalRead = 0x14, kIntervalFixRead = 0x23, kPairRead = 0x15;
constexpr uint8_t kIntervalWrite = 0x9F, kIntervalFixWrite = 0x9B, kThresholdWrite = 0xA0;
// The MDP page marks its writes with C4 = 1; the Mot page sends the interval fix with 0.
constexpr uint8_t kFromParameterPage = 0x01;
// Pairs 0..4 carry two levels each, so pair 4 holds levels 8 and 9, the last of the ten.
constexpr int kLastPair = 4;
constexpr int kTopThreshold = 256;  // what a byte 0x00 stands for

// Indexed by level, so there are exactly kLevels captions in display order.
const char* const kLevelCaptions[MotionParams::kLevels] = {"MIN", "+1", "+2", "+3", "+4",
                                                           "+5",  "+6", "+7", "+8", "MAX"};

}  // namespace

MotionParams::MotionParams(ModuleContext& ctx) : link_(ctx.link), connection_(ctx.connection) {
  GroupBox25 = &tk::groupOn(*ctx.pages.MotPara, "GroupBox25", "Motion Detect Parameter");
  GroupBox25->layout.span = 2;

  struct Interval {
    const char* label;
    const char* labelText;
    const char* edit;
    const char* ud;
    const char* button;
    tk::Edit** editOut;
    tk::UpDown** udOut;
    tk::Button** buttonOut;
    void (MotionParams::*click)();
  };
  // The table holds the addresses of the member slots, so one loop builds both rows and binds each
  // button to its own handler through a member-function pointer.
  const Interval intervals[] = {
      {"Label73", "Interval Time", "mot_t_it", "mot_t_itUD", "mot_t_it_s", &mot_t_it, &mot_t_itUD, &mot_t_it_s,
       &MotionParams::mot_t_it_sClick},
      {"Label103", "Interval Time Fix", "mot_t_itf", "mot_t_itfUD", "mot_t_itf_s", &mot_t_itf, &mot_t_itfUD,
       &mot_t_itf_s, &MotionParams::mot_t_itf_sClick},
  };
  for (const Interval& i : intervals) {
    GroupBox25->add<tk::Label>(i.label, i.labelText);
    auto& edit = GroupBox25->add<tk::Edit>(i.edit, "0", 3);
    edit.layout.newRow = false;
    edit.layout.width = 48;
    // The interval range 0..300 can exceed one byte, which is why both writes split the position
    // into a high and a low byte.
    auto& ud = GroupBox25->add<tk::UpDown>(i.ud, 0, 300, 0, &edit);
    ud.wrap = true;
    ud.layout.newRow = false;
    auto& send = GroupBox25->add<tk::Button>(i.button, "send");
    send.layout.newRow = false;
    // The member pointer is copied out because i refers into a local array that ends with the
    // constructor, and the lambda must outlive it.
    auto click = i.click;
    send.onClick = [this, click] { (this->*click)(); };
    *i.editOut = &edit;
    *i.udOut = &ud;
    *i.buttonOut = &send;
  }

  GroupBox25->add<tk::Label>("Label74", "Motion Level");
  for (int l = 0; l < kLevels; ++l) {
    const std::string n = "mot_t_l" + std::to_string(l);
    auto& edit = GroupBox25->add<tk::Edit>(n, "255", 3);
    edit.layout.label = kLevelCaptions[l];
    edit.layout.width = 40;
    // Only level 0 starts a row, so the ten level edits sit side by side.
    edit.layout.newRow = l == 0;
    // The up-down tops out at 255, so the value 256 lives only in the edit text (see threshold()).
    auto& ud = GroupBox25->add<tk::UpDown>(n + "UD", 1, 255, 255, &edit);
    ud.wrap = true;
    ud.layout.newRow = false;
    auto& send = GroupBox25->add<tk::Button>(n + "_s", "send");
    send.layout.newRow = false;
    // l is captured by value so each button writes its own level.
    send.onClick = [this, l] { mot_t_l_sClick(l); };
    mot_t_l[static_cast<size_t>(l)] = &edit;
    mot_t_lUD[static_cast<size_t>(l)] = &ud;
    mot_t_l_s[static_cast<size_t>(l)] = &send;
  }

  // Keyed by the class of the command sent and the sub-command of the reply.
  rows_ = {
      {kMotionClass, kIntervalRead, [this] { MotIntSet(); }, [this] { MotInt2Read(); }},
      {kMotionClass, kIntervalFixRead, [this] { MotInt2Set(); }, [this] { MotParaRead(0); }},
      {kMotionClass, kPairRead, [this] { MotParaSet(); },
       [this] {
         // R2 echoes the pair just answered: a reply for pair 2 sends MotParaRead(3), and pair 4
         // or above ends the chain.
         uint8_t pair = link_.R(2);
         if (pair < kLastPair) {
           MotParaRead(pair + 1);
         } else {
           connection_.CommIDRead2();
         }
       }},
      {0x89, 0x11, [this] { connection_.CommIDSet2(); }, {}},
  };
  ctx.router.setReplyHandler("Trans_end_MotPara", [this] { Trans_end_MotPara(); });
  ctx.router.setPageRead("MotIntRead", [this] { MotIntRead(); });
}

void MotionParams::Trans_end_MotPara() { runReplyTable(link_, rows_, MatchBy::CommandClass); }

int MotionParams::threshold(int level) const {
  const size_t l = static_cast<size_t>(level);
  // "256" is checked in the text because the up-down cannot hold it, and any other value comes
  // from the up-down position.
  if (mot_t_l[l]->text() == std::to_string(kTopThreshold)) return kTopThreshold;
  return mot_t_lUD[l]->position();
}

// The edit shows the threshold the camera holds. A byte 0x00 (256) leaves the up-down at its top
// 255 and writes "256" into the edit, so the technician sees the camera's value and "send"
// writes that same byte back.
void MotionParams::showThreshold(int level, int t) {
  const size_t l = static_cast<size_t>(level);
  mot_t_lUD[l]->setPosition(t);
  const std::string shown = std::to_string(t);
  // The text is set after the position, so "256" replaces whatever the position put in the edit.
  if (mot_t_l[l]->text() != shown) mot_t_l[l]->setText(shown);
}

void MotionParams::mot_t_it_sClick() {
  if (!link_.Trans_chk()) return;
  // The position is split high byte first: 300 goes as C2 = 0x01 and C3 = 0x2C.
  int v = mot_t_itUD->position();
  link_.send(kMotionClass, kIntervalWrite, static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v), kFromParameterPage,
             4);
}

void MotionParams::mot_t_itf_sClick() {
  if (!link_.Trans_chk()) return;
  int v = mot_t_itfUD->position();
  link_.send(kMotionClass, kIntervalFixWrite, static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v),
             kFromParameterPage, 4);
}

void MotionParams::mot_t_l_sClick(int level) {
  if (!link_.Trans_chk()) return;
  // The level goes in C2 and the threshold as a byte: 255 becomes 0x01, 256 becomes 0x00 and 1
  // becomes 0xFF.
  link_.send(kMotionClass, kThresholdWrite, static_cast<uint8_t>(level), thresholdByte(threshold(level)),
             kFromParameterPage, 4);
}

void MotionParams::MotIntRead() { link_.send(kMotionClass, kIntervalRead, 0, 0, 0, 1); }
void MotionParams::MotInt2Read() { link_.send(kMotionClass, kIntervalFixRead, 0, 0, 0, 1); }
void MotionParams::MotParaRead(int pair) { link_.send(kMotionClass, kPairRead, static_cast<uint8_t>(pair), 0, 0, 2); }

// The interval is rebuilt high byte first: R2 = 0x01 and R3 = 0x2C give 300.
void MotionParams::MotIntSet() { mot_t_itUD->setPosition(link_.R(2) << 8 | link_.R(3)); }
void MotionParams::MotInt2Set() { mot_t_itfUD->setPosition(link_.R(2) << 8 | link_.R(3)); }

void MotionParams::MotParaSet() {
  int pair = link_.R(2);
  // A pair above 4 would index past the ten level arrays, so it is ignored.
  if (pair > kLastPair) return;
  // R3 holds the even level and R4 the odd one: for pair 1, these are levels 2 and 3. Byte 0x01
  // shows 255, and 0x00 shows 256.
  showThreshold(2 * pair, thresholdOf(link_.R(3)));
  showThreshold(2 * pair + 1, thresholdOf(link_.R(4)));
}

}  // namespace velnor
