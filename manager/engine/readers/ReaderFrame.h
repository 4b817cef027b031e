#pragma once

#include "engine/readers/DumpBlock.h"

#include <cstdint>
#include <string>

// What every reader does around its records: the title and the bar on the
// first block of a dump, the item line after each block, and the hand-over
// to the next phase.
namespace ReaderFrame {

bool FirstBlock(const DumpBlock& block);
// On the first block: title shown, bar at 0, item counter 1.
void Begin(DumpBlock& block, int titleCaption);
// "caption n" (or "caption : n") on the completion line, the bar at
// counter × 100 / expected.
void ShowItem(DumpBlock& block, const std::string& itemText, int32_t counter, int32_t expected);
// The expected data are in: the next phase of the read takes over, or none.
void Complete(DumpBlock& block);

} // namespace ReaderFrame
