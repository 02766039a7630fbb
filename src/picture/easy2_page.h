// The page "EASY2": its reply handler, which reads the page when it becomes active (exposure
// state, lens tracking, motion settings and area, day/night, blue back, power-on position and
// the four masks) and answers the writes made on it. The controls, reads and decoders belong to
// their topics; this handler only strings them together.
#pragma once

#include <cstdint>
#include <vector>

#include "link/reply_table.h"
#include "link/module.h"

namespace velnor {

class Easy2Page : public Module {
 public:
  explicit Easy2Page(ModuleContext& ctx);

  void Trans_end_AGC();

 private:
  // The rows call other topics' modules, which are all installed once the window is built.
  const std::vector<ReplyRow>& rows();

  Link& link_;
  Modules& modules_;
  std::vector<ReplyRow> rows_;
};

}  // namespace velnor
