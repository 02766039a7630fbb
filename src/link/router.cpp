/*
 * Routes each completed reply to a handler chosen by the active tab page and the session's
 * sub-mode bytes, and sends a page's first read when the page changes. Two static tables drive it:
 * kRoutes maps a page, with an optional condition, to a handler name, and kPageReads maps a page
 * to its first read. Modules register handlers and reads by name into handlers_ and reads_.
 * Trans_end tells routeObservers the chosen name before it dispatches, and it falls back to noRow
 * when no module registered that name.
 */
#include "link/router.h"

#include "toolkit/control.h"

namespace velnor {
namespace {

using Cond = bool (*)(const Session&);

// Rows are tried in table order and the first row whose page matches and whose condition holds
// wins, so a row without a condition placed after conditional rows for the same page is their
// fallback. For example, EEPSheet with eepSubMode 3 passes every numbered row and lands on the row
// with no handler.
struct Route {
  const char* page;
  Cond when;  // nullptr: always
  const char* handler;  // nullptr: none (the reply is shown and the busy flag stays set)
};

// Order matters: APCSheet goes to Trans_end_APC only while facUpload is 0 and to Trans_end_APC_C
// otherwise, and a negative toolSubMode also satisfies toolSubMode < 2. A page with no row at all
// gets the same nullptr as a row with no handler.
const Route kRoutes[] = {
    {"TitleSheet", nullptr, "Trans_end_Cid"},
    {"AGCSheet", nullptr, "Trans_end_AGC"},
    {"ALCSheet", nullptr, "Trans_end_ALC"},
    {"BLCSheet", nullptr, "Trans_end_BLC"},
    {"ColorSheet", nullptr, "Trans_end_Color"},
    {"APCSheet", [](const Session& s) { return s.facUpload == 0; }, "Trans_end_APC"},
    {"APCSheet", nullptr, "Trans_end_APC_C"},
    {"LensSheet", nullptr, "Trans_end_Lens"},
    {"MotionSheet", nullptr, "Trans_end_Motion"},
    {"PosSheet", nullptr, "Trans_end_Pos"},
    {"OtherSheet", nullptr, "Trans_end_Other"},
    {"DSPSheet", nullptr, "Trans_end_DSP"},
    {"EEPSheet", [](const Session& s) { return s.eepSubMode == 0; }, "Trans_end_EEP"},
    {"EEPSheet", [](const Session& s) { return s.eepSubMode == 1; }, "Trans_end_CtoP"},
    {"EEPSheet", [](const Session& s) { return s.eepSubMode == 2; }, "Trans_end_PtoC"},
    {"EEPSheet", [](const Session& s) { return s.eepSubMode == 5; }, "Trans_end_cs"},
    {"EEPSheet", [](const Session& s) { return s.eepSubMode == 6; }, "Trans_end_CDSPtoP"},
    {"EEPSheet", [](const Session& s) { return s.eepSubMode == 7; }, "Trans_end_CEEP2toP"},
    {"EEPSheet", [](const Session& s) { return s.eepSubMode == 8; }, "Trans_end_CDSPSendR"},
    {"EEPSheet", [](const Session& s) { return s.eepSubMode == 9; }, "Trans_end_Tool9"},
    {"EEPSheet", [](const Session& s) { return s.eepSubMode == 10; }, "Trans_end_Compare"},
    {"EEPSheet", nullptr, nullptr},
    {"KizuSheet", nullptr, "Trans_end_Kizu"},
    {"ToolSheet", [](const Session& s) { return s.toolSubMode < 2; }, "Trans_end_Tool"},
    {"ToolSheet", [](const Session& s) { return s.toolSubMode == 2 || s.toolSubMode == 3; }, "Trans_end_Tool2"},
    {"ToolSheet", [](const Session& s) { return s.toolSubMode == 4; }, "Trans_end_Tool3"},
    {"ToolSheet", [](const Session& s) { return s.toolSubMode == 5; }, "Trans_end_Tool5"},
    {"ToolSheet", nullptr, nullptr},
    {"IRSheet", nullptr, "Trans_end_IR"},
    {"MotPara", nullptr, "Trans_end_MotPara"},
    {"RAMSheet", nullptr, "Trans_end_RAM"},
    {"AFT", nullptr, "Trans_end_AFT"},
    {"Wadj", nullptr, nullptr},
};

// The first read of each page. A read with fixed bytes is sent as such until the module that
// owns it registers its own (which may need controls of its page); reads with no fixed bytes
// wait for their module.
struct PageRead {
  const char* page;
  const char* read;
  // With fixed set, c0..c2 and n are what PageCheck sends when no module has registered this read.
  bool fixed;
  uint8_t c0, c1, c2;
  int n;
  // Set only on EEPSheet: PageCheck raises statusReadPending before looking up the read.
  bool setsStatusPending;
};

// APCSheet and OtherSheet share the name "OtherRead" and the same bytes, so one registered read
// serves both.
const PageRead kPageReads[] = {
    {"TitleSheet", "CidRead", true, 0x80, 0x00, 0x01, 2, false},
    {"AGCSheet", "AGCRead", true, 0x81, 0x00, 0, 1, false},
    {"ALCSheet", "ALCRead", true, 0x81, 0x10, 0, 1, false},
    {"BLCSheet", "BLCRead", true, 0x81, 0x30, 0, 1, false},
    {"ColorSheet", "ColorRead", true, 0x82, 0x00, 0, 1, false},
    {"APCSheet", "OtherRead", true, 0x86, 0x00, 0, 1, false},
    {"LensSheet", "ZoomRead", true, 0x83, 0x00, 0, 1, false},
    {"MotionSheet", "MotionRead", true, 0x85, 0x10, 0, 1, false},
    {"PosSheet", "PosRead", true, 0x84, 0x00, 0, 1, false},
    {"OtherSheet", "OtherRead", true, 0x86, 0x00, 0, 1, false},
    {"DSPSheet", "DSPRead", false, 0x94, 0, 0, 0, false},
    {"EEPSheet", "EEPRead", false, 0x90, 0, 0, 0, true},
    {"KizuSheet", "KizuRead1", true, 0x9A, 0x00, 0, 1, false},
    {"ToolSheet", "ToolRead", true, 0x83, 0x06, 0, 1, false},
    {"IRSheet", "MASKCenterRead", true, 0x88, 0x03, 0, 1, false},
    {"MotPara", "MotIntRead", true, 0x85, 0x14, 0, 1, false},
    {"AFT", "AFTRead", true, 0x83, 0x30, 0, 1, false},
};

}  // namespace

Router::Router(Link& link, Session& session, tk::TabControl& pages, tk::StatusBar& status)
    : link_(link), session_(session), pages_(pages), status_(status) {}

// Returns nullptr when no page is active, when the page has no row, or when its row has no
// handler; callers cannot tell these apart.
const char* Router::routeHandler() const {
  tk::TabPage* page = pages_.activePage();
  if (!page) return nullptr;
  for (const Route& r : kRoutes) {
    if (page->name() != r.page) continue;
    if (r.when && !r.when(session_)) continue;
    return r.handler;
  }
  return nullptr;
}

std::string Router::routeName() const {
  const char* h = routeHandler();
  return h ? h : "";
}

// Compares only c0 and c1 among fixed rows, so the TitleSheet row's c2 of 0x01 plays no part. The
// first match wins, and for 0x86 0x00 both matching rows give "OtherRead".
const char* Router::pageReadName(uint8_t c0, uint8_t c1) {
  for (const PageRead& r : kPageReads) {
    if (r.fixed && r.c0 == c0 && r.c1 == c1) return r.read;
  }
  return nullptr;
}

void Router::Trans_end() {
  const char* handler = routeHandler();
  for (auto& o : routeObservers) o(handler);
  // Where the table names no handler, nothing clears the busy flag here. A named but unregistered
  // handler clears it through noRow.
  if (!handler) return;  // the table says none: the busy flag stays set
  auto it = handlers_.find(handler);
  if (it == handlers_.end()) {
    noRow();
    return;
  }
  it->second();
}

// Only the first row for the page counts. A registered read takes precedence over the fixed bytes.
// A read without fixed bytes and without registration sends nothing, although the EEP page still
// sets statusReadPending. Pages without a row, such as RAMSheet and Wadj, send no read.
void Router::PageCheck() {
  tk::TabPage* page = pages_.activePage();
  if (!page) return;
  for (const PageRead& r : kPageReads) {
    if (page->name() != r.page) continue;
    if (r.setsStatusPending) session_.statusReadPending = 1;
    auto it = reads_.find(r.read);
    if (it != reads_.end()) {
      it->second();
    } else if (r.fixed) {
      link_.send(r.c0, r.c1, r.c2, 0, 0, r.n);
    }
    return;
  }
}

void Router::PageControl1Change() {
  // Status panels 1 and 2 are blanked before the new page's first read goes out.
  status_.setPanel(1, "");
  status_.setPanel(2, "");
  PageCheck();
}

}  // namespace velnor
