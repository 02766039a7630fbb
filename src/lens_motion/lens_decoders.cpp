// Lens reads, their decoders and the "Len" page's reply handler. Decoders write every page's
// copy of a setting, so one reply updates "Len", "EASY", "Fac" and "EASY2" alike.
#include "lens_motion/dptz.h"
#include "lens_motion/lens.h"
#include "toolkit/value_text.h"

namespace velnor {

// ZoomRead starts the page chain: each reply's row in buildReplyTable names the next read, so one
// call walks zoom, focus, auto focus, digital zoom, speed, ratio and track, then hands over to the
// Dptz reads.
void Lens::ZoomRead() { read(0x00); }
void Lens::FocusRead() { read(0x01); }
void Lens::AutoFocusRead() { read(0x02); }
void Lens::DZoomRead() { read(0x03); }
void Lens::LensSpeedRead() { read(0x04); }
void Lens::LensHirituRead() { read(0x05); }
void Lens::FocusMinRead() { read(0x09); }
void Lens::FocusMaxRead() { read(0x0A); }
void Lens::LensTrackRead() { read(0x10); }

namespace {
// Takes reply bytes 2 and 3 as a big-endian 16-bit value, for example 0x01 and 0x2C give 300.
uint16_t word(const Link& l) { return static_cast<uint16_t>(l.R(2) << 8 | l.R(3)); }
}  // namespace

void Lens::ZoomSet() {
  std::string t = lens_text::positionText(word(link_));
  // The same text goes to every copy of the zoom position, so all pages agree after one reply.
  for (tk::Edit* e : {ZoomStep, CurrentZoom, ZoomDir}) e->setText(t);
  ZoomMag->setItemIndex(link_.R(4));
}

void Lens::FocusSet() {
  std::string t = lens_text::positionText(word(link_));
  for (tk::Edit* e : {FocusStep, CurrentFocus, FocusDir}) e->setText(t);
}

void Lens::AutoFocusSet() {
  AFocus->setChecked(link_.R(2) == 1);
  AutoFocus->setChecked(link_.R(2) == 1);
  AFAT->setChecked(link_.R(3) == 1);
  // ZOOMTR has two items: index 1 only when byte 3 is exactly 1, otherwise 0.
  ZOOMTR->setItemIndex(link_.R(3) == 1 ? 1 : 0);
  AFSleep->setItemIndex(link_.R(4));
  AFSleepE->setItemIndex(link_.R(4));
}

void Lens::DZoomSet() {
  DZoomNew->setItemIndex(link_.R(2));
  DigitalZoom->setItemIndex(link_.R(2));
}

void Lens::LensSpeedSet() {
  ZoSpd->setItemIndex(link_.R(2));
  ZoomSpeedBar->setPosition(link_.R(2));
  FoSpd->setItemIndex(link_.R(3));
  FocusSpeedBar->setPosition(link_.R(3));
}

void Lens::LensHirituSet() {
  // Byte 2 sets every zoom ratio bar and byte 3 every focus ratio bar; Scale2 is ticked for any
  // nonzero byte 4.
  for (tk::TrackBar* b : {ZoomBar, ZoomStepBar, FZoomBar}) b->setPosition(link_.R(2));
  for (tk::TrackBar* b : {FocusBar, FocusStepBar}) b->setPosition(link_.R(3));
  Scale2->setChecked(link_.R(4) != 0);
}

void Lens::FocusMinSet() { FocusStepMin->setText(lens_text::positionText(word(link_))); }
void Lens::FocusMaxSet() { FocusStepMax->setText(lens_text::positionText(word(link_))); }

void Lens::LensTrackSet() {
  // Byte 2 equal to 2 selects the fixed mode, which enables the manual track controls; any other
  // value is an automatic mode, with 0 shown as item 0 and any other value as item 1.
  bool fixed = link_.R(2) == 2;
  Track->setItemIndex(fixed ? 1 : 0);
  for (tk::Control* c : std::initializer_list<tk::Control*>{TrackBar1, TrackUpDown, TrackEd, Label94, Label95, Label96})
    c->setEnabled(fixed);
  TrackAutoMode->setEnabled(!fixed);
  if (!fixed) TrackAutoMode->setItemIndex(link_.R(2) == 0 ? 0 : 1);
  TrackUpDown->setPosition(link_.R(3));
  // TrackBar1 and TrackEd take the value back from TrackUpDown rather than from the reply, so all
  // three show the same number.
  TrackBar1->setPosition(TrackUpDown->position());
  TrackEd->setText(text::sdec4(static_cast<uint16_t>(TrackUpDown->position())));
  AFTRC->setItemIndex(link_.R(4));
  EAFTRC->setItemIndex(link_.R(4));
}

Dptz* Lens::dptz() const { return modules_.find<Dptz>(); }

void Lens::buildReplyTable() {
  using Fn = void (Lens::*)();
  // Wraps a member pointer in a callable; a null pointer gives an empty function, which is what
  // the rows without a decoder or without a follow-up read carry.
  auto call = [this](Fn f) -> std::function<void()> {
    if (!f) return {};
    return [this, f] { (this->*f)(); };
  };
  // The Dptz module is looked up each time the callable runs; if none is found, the call does
  // nothing.
  auto window = [this](void (Dptz::*f)()) -> std::function<void()> {
    return [this, f] {
      if (Dptz* d = dptz()) (d->*f)();
    };
  };
  struct Row {
    std::vector<int> subs;  // reply sub-commands R1
    Fn decode;
    Fn next;
  };
  // The page chain, then the re-reads that follow the page's own writes.
  const Row rows[] = {
      {{0x00}, &Lens::ZoomSet, &Lens::FocusRead},
      {{0x01}, &Lens::FocusSet, &Lens::AutoFocusRead},
      {{0x02}, &Lens::AutoFocusSet, &Lens::DZoomRead},
      {{0x03}, &Lens::DZoomSet, &Lens::LensSpeedRead},
      {{0x04}, &Lens::LensSpeedSet, &Lens::LensHirituRead},
      {{0x05}, &Lens::LensHirituSet, &Lens::LensTrackRead},
      {{0x80, 0x81, 0x82, 0x8B, 0x90, 0x91}, &Lens::ZoomSet, &Lens::FocusRead},
      {{0x83, 0x84, 0x85, 0x8C, 0x92, 0x93}, &Lens::FocusSet, &Lens::AutoFocusRead},
      {{0x86, 0x87, 0x88, 0x89}, &Lens::AutoFocusSet, &Lens::FocusRead},
      {{0x94, 0x95}, &Lens::LensSpeedSet, nullptr},
      {{0xB0}, &Lens::LensTrackSet, nullptr},
      {{0xC1}, nullptr, &Lens::ZoomRead},
  };
  // Each row expands into one lensRows_ entry per listed sub-command, all of them in the 0x83
  // class.
  for (const Row& r : rows) {
    for (int sub : r.subs) lensRows_.push_back({0x83, sub, call(r.decode), call(r.next)});
  }
  // The 0x10 reply ends the lens part of the chain and continues with the Dptz reads: 0x10 goes to
  // DPTRead1, 0x20 decodes and then asks for the second set, and 0x22 decodes and stops.
  lensRows_.push_back({0x83, 0x10, call(&Lens::LensTrackSet), window(&Dptz::DPTRead1)});
  lensRows_.push_back({0x83, 0x20, window(&Dptz::DPTSet1), window(&Dptz::DPTRead2)});
  lensRows_.push_back({0x83, 0x22, window(&Dptz::DPTSet2), {}});
}

void Lens::Trans_end_Lens() {
  // Only the lens class is this page's; anything else just ends the transaction.
  if (link_.R(0) != 0x83) {
    // Clearing the busy state lets the next command go out even though no row ran.
    link_.clearBusy();
    return;
  }
  runReplyTable(link_, lensRows_, MatchBy::CommandClass);
}

}  // namespace velnor
