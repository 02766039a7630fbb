#include "picture/easy2_page.h"

#include "lens_motion/lens.h"
#include "lens_motion/motion.h"
#include "lens_motion/motion_grid.h"
#include "lens_motion/positions.h"
#include "masks/masks.h"
#include "picture/exposure.h"
#include "picture/system_options.h"

namespace velnor {
namespace {

constexpr int kLastMask = 3;
// The power-on position row knows its class from the reply; every other row from the command.
constexpr int kClassFromReply = 0x84;

}  // namespace

Easy2Page::Easy2Page(ModuleContext& ctx) : link_(ctx.link), modules_(ctx.modules) {
  ctx.router.setReplyHandler("Trans_end_AGC", [this] { Trans_end_AGC(); });
}

const std::vector<ReplyRow>& Easy2Page::rows() {
  if (!rows_.empty()) return rows_;
  Exposure& e = *modules_.find<Exposure>();
  Lens& lens = *modules_.find<Lens>();
  MotionSettings& m = *modules_.find<MotionSettings>();
  MotionGrid& g = *modules_.find<MotionGrid>();
  SystemOptions& o = *modules_.find<SystemOptions>();
  Positions& p = *modules_.find<Positions>();
  Masks& k = *modules_.find<Masks>();
  Link& l = link_;
  rows_ = {
      {0x81, 0x00, [&e] { e.AGCSet(); }, [&e] { e.AGCRead2(); }},
      {0x81, 0x01, [&e] { e.AGCSet2(); }, [&lens] { lens.LensTrackRead(); }},
      {0x83, 0x10, [&lens] { lens.LensTrackSet(); }, [&m] { m.MotionRead(); }},
      {0x85, 0x10, [&m] { m.MotionSet(); }, [&m] { m.MotionRead2(); }},
      {0x85, 0x11, [&m] { m.MotionSet2(); }, [&g] { g.MotionAreaRead1(); }},
      {0x85, 0x12, [&g] { g.MotionAreaSet1(); }, [&g] { g.MotionAreaRead2(); }},
      {0x85, 0x13, [&g] { g.MotionAreaSet2(); }, [&o] { o.DayNightRead(); }},
      // The detection switch written from this page shows the camera's answer.
      {0x85, 0x90, [&m] { m.MotionSet(); }, {}},
      {0x86, 0x10, [&o] { o.DayNightSet(); }, [&o] { o.BLUERead(); }},
      {0x86, 0x13, [&o] { o.BLUESet(); }, [&p] { p.PONPOSRead(); }},
      {kClassFromReply, 0x10, [&p] { p.PONPOSSet(); }, [&k] { k.MASKERead(); }},
      {0x88, 0x00, [&k] { k.MASKESet(); }, [&k] { k.MASKE_HRead(0); }},
      // The mask passes follow the mask number in the reply, so a camera that counts past the
      // last mask cannot make them read on.
      {0x88, 0x01, [&k] { k.MASKE_HSet(); },
       [&k, &l] { l.R(2) < kLastMask ? k.MASKE_HRead(l.R(2) + 1) : k.MASKE_VRead(0); }},
      {0x88, 0x02, [&k] { k.MASKE_VSet(); },
       [&k, &l] {
         if (l.R(2) < kLastMask) k.MASKE_VRead(l.R(2) + 1);
       }},
  };
  return rows_;
}

void Easy2Page::Trans_end_AGC() {
  const std::vector<ReplyRow>& table = rows();
  int k0 = -2, k1 = -2;  // no row: the reply only frees the link
  for (const ReplyRow& row : table) {
    int cls = row.key0 == kClassFromReply ? link_.R(0) : link_.C(0);
    if (row.key0 == cls && row.key1 == link_.R(1)) {
      k0 = row.key0;
      k1 = row.key1;
      break;
    }
  }
  runReplyTableKeyed(link_, table, k0, k1);
}

}  // namespace velnor
