// Process-wide link state besides the transfer buffer and the busy flag: the bytes that select
// a page's reply handler, and the state that the connection start-up clears. Feature modules
// keep their start-up state here so that one reset clears it all.
#pragma once

#include <cstdint>
#include <cstring>

namespace velnor {

struct Session {
  int8_t eepSubMode = 0;        // which reply handler serves "EEP"
  int8_t toolSubMode = 0;       // which reply handler serves "Tool"
  uint8_t facUpload = 0;        // 1 while an upload from file runs on "Fac"
  uint8_t statusReadPending = 0;  // "EEP" shown: the next EEPROM reply starts the status read
  uint8_t easyReread = 0;       // the home page chain is to run again
  uint8_t zoomWrite = 0;        // digital zoom register write in progress
  uint8_t maskChainStep = 0;    // where the mask read chain stands
  int aftFileCounter[2] = {0, 0};
  int32_t motionData[2][48] = {};  // the current and the previous motion value of each cell
  uint8_t nightColour[2] = {0xFF, 0xFF};

  int chosenPort = 1;  // 1..4
  uint8_t probeIndex = 0;
  uint8_t firstContact = 0;
  uint8_t probeLineFormat = 0;  // R3 of the probe's answer: the camera's line format

  // The start-up clear of other topics' state.
  void resetTopicState() {
    aftFileCounter[0] = aftFileCounter[1] = 0;
    zoomWrite = 0;
    facUpload = 0;
    easyReread = 0;
    maskChainStep = 0;
    std::memset(motionData, 0, sizeof motionData);
    nightColour[0] = nightColour[1] = 0xFF;
  }
};

}  // namespace velnor
