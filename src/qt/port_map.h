// Which device each of the chooser's ports Com1..Com4 opens on Linux.
//
// The rule:
//   1. Candidates, in this order: USB serial adapters /dev/ttyUSB<n>, then /dev/ttyACM<n>, then
//      the built-in ports /dev/ttyS<n>; within each kind by number (ttyUSB2 before ttyUSB10).
//      Only devices that exist are candidates.
//   2. ComN opens the N-th candidate.
//   3. When there are fewer than N candidates, ComN opens /dev/ttyS<N-1>.
//   4. `--port N=DEVICE` overrides ComN alone; the other ports keep their devices.
// So on a PC with one USB adapter, Com1 is the adapter and Com2..Com4 are ttyS0..ttyS2; with
// no adapter, Com1..Com4 are ttyS0..ttyS3.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace velnor::qt {

// The candidates of step 1 among the given device paths (others are dropped), in order.
std::vector<std::string> orderSerialDevices(const std::vector<std::string>& devices);

// The device of ComN (1..4) by the whole rule, over the given device paths.
std::string comDevice(int n, const std::vector<std::string>& devices, const std::map<int, std::string>& overrides = {});

// The serial device paths present under /dev now.
std::vector<std::string> listSerialDevices();

}  // namespace velnor::qt
