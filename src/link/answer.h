// Whether a reply is the camera's answer to a given command.
#pragma once

#include <cstdint>

namespace velnor {

// The camera echoes the class of the command it answers (an error answer with its error bits
// added) and, in a normal answer, the sub-command; the EEPROM classes echo the word address of
// C1..C2 in R1..R2, and the reads that step through an index (title positions, masks, motion
// cells and pairs, light quantities) the index of C2 in R2. A reply that echoes something else,
// or an index the chain has passed, answers an earlier command: a repeated or late answer. RAM
// answers carry nothing but the class that can be checked.
bool answersCommand(const uint8_t* command7, const uint8_t* reply7);

}  // namespace velnor
