// Reads, decoders and the "Col" page chain of the colour topic.
#include <iterator>
#include <string>

#include "picture/colour.h"
#include "toolkit/control.h"
#include "toolkit/value_text.h"

namespace velnor {
namespace {

constexpr uint8_t kClass = 0x82;
constexpr uint8_t kEepromWordRead = 0x91;
constexpr uint8_t kFirstDetection = 0x10, kLastDetection = 0x16;

// Which white balance controls each mode enables ('+'), disables ('-') or leaves (' '), in the
// order WBAutoLv, ATWBar, WBOPLv, AWBBar, WBOPB, AWB, WBInLv, WBOutLv. The fixed presets leave
// the home page's bars and button alone; modes past "Out Door" change nothing.
constexpr const char* kModeEnabling[] = {
    "++------",  // ATW
    "--++++--",  // AWB
    "- - - +-",  // In Door
    "- - - -+",  // Out Door
};

uint16_t word(uint8_t hi, uint8_t lo) { return static_cast<uint16_t>((hi << 8) | lo); }

}  // namespace

void Colour::ColorRead() { link_.send(kClass, 0x00, 0, 0, 0, 1); }
void Colour::ColorATWLvRead() { link_.send(kClass, 0x01, 0, 0, 0, 1); }
void Colour::ColorAWBLvRead() { link_.send(kClass, 0x02, 0, 0, 0, 1); }
void Colour::ColorGainRead() { link_.send(kClass, 0x03, 0, 0, 0, 1); }
void Colour::ColorIRRead(uint8_t number) { link_.send(kClass, number, 0, 0, 0, 1); }
void Colour::ColorIREEPRead(uint8_t addr) { link_.send(kEepromWordRead, 0x00, addr, 0, 0, 2); }

void Colour::ColorSet() {
  const uint8_t mode = link_.R(2);
  Color->setItemIndex(mode);
  wb_select->setItemIndex(mode);
  ATWMode->setItemIndex(link_.R(3));
  if (mode >= std::size(kModeEnabling)) return;
  tk::Control* order[] = {WBAutoLv, ATWBar, WBOPLv, AWBBar, WBOPB, AWB, WBInLv, WBOutLv};
  const char* how = kModeEnabling[mode];
  for (size_t i = 0; i < std::size(order); ++i) {
    if (how[i] != ' ') order[i]->setEnabled(how[i] == '+');
  }
}

void Colour::ColorATWLvSet() {
  WBAutoLv->setItemIndex(link_.R(2));
  ATWBar->setPosition(link_.R(2));
  WBInLv->setItemIndex(link_.R(3));
  WBOutLv->setItemIndex(link_.R(4));
}

void Colour::ColorAWBLvSet() {
  WBOPLv->setItemIndex(link_.R(2));
  AWBBar->setPosition(link_.R(2));
}

void Colour::ColorGainSet() {
  RYGain->setItemIndex(link_.R(2));
  Rgain->setPosition(link_.R(2));
  BYGain->setItemIndex(link_.R(3));
  BGain->setPosition(link_.R(3));
}

void Colour::ColorIRSet() {
  const uint8_t number = link_.R(1);
  if (number < kFirstDetection || number > kLastDetection) return;
  detection()[number - kFirstDetection]->setText(text::hex4(word(link_.R(2), link_.R(3))));
  // The first detection read also carries the 8-bit chroma value.
  if (number == kFirstDetection) RA_CHROMA->setText(text::hex4(link_.R(4)));
}

void Colour::ColorIREEPSet() {
  const uint16_t addr = word(link_.R(1), link_.R(2));
  const auto limits = thresholds();
  if (addr < kThresholdBase || addr >= kThresholdBase + limits.size()) return;
  limits[addr - kThresholdBase]->setText(text::hex4(word(link_.R(3), link_.R(4))));
}

// The page chain: the four white balance reads, then the detection part, which alternates a
// detection value and a threshold (seven values, six thresholds) and starts over while
// "Repeat" is ticked. Threshold replies are told apart by their address byte R2.
void Colour::buildChain() {
  chain_ = {
      {kClass, 0x00, [this] { ColorSet(); }, [this] { ColorATWLvRead(); }},
      {kClass, 0x01, [this] { ColorATWLvSet(); }, [this] { ColorAWBLvRead(); }},
      {kClass, 0x02, [this] { ColorAWBLvSet(); }, [this] { ColorGainRead(); }},
      {kClass, 0x03, [this] { ColorGainSet(); }, [this] { ColorIRRead(kFirstDetection); }},
  };
  for (uint8_t i = 0; i < 6; ++i) {
    const uint8_t number = static_cast<uint8_t>(kFirstDetection + i);
    const uint8_t addr = static_cast<uint8_t>(kThresholdBase + i);
    chain_.push_back({kClass, number, [this] { ColorIRSet(); }, [this, addr] { ColorIREEPRead(addr); }});
    chain_.push_back(
        {kEepromWordRead, addr, [this] { ColorIREEPSet(); }, [this, number] { ColorIRRead(number + 1); }});
  }
  chain_.push_back({kClass, kLastDetection, [this] { ColorIRSet(); }, [this] {
                      if (IRRepeat->checked()) ColorIRRead(kFirstDetection);
                    }});
  chain_.push_back({kClass, 0x80, [this] { ColorSet(); }, nullptr});
}

void Colour::Trans_end_Color() {
  const int key1 = link_.R(0) == kEepromWordRead ? link_.R(2) : link_.R(1);
  runReplyTableKeyed(link_, chain_, link_.R(0), key1);
}

}  // namespace velnor
