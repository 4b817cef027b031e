#pragma once

#include "engine/readers/DumpBlock.h"

#include <string_view>

// One reader per kind of dump; each takes the blocks of its phase, stores
// what they hold in the image and moves the register's phase on when its data
// are complete. None stores beyond the image's tables, whatever the model
// parameters say.
void ReadPluBlock(DumpBlock& block);
void ReadDepartmentBlock(DumpBlock& block);
void ReadTenderBlock(DumpBlock& block);
void ReadCashierBlock(DumpBlock& block);
void ReadHeaderBlock(DumpBlock& block);
void ReadMessageBlock(DumpBlock& block);
void ReadVatOptionsBlock(DumpBlock& block);
void ReadTotalsBlock(DumpBlock& block);
void ReadTypeBlock(DumpBlock& block);

// `ProcessDumpBlock`: the reader of the register's phase takes the block as
// it came ('&' first); more: more pieces of the same block follow. A block
// that arrives with no reader waiting is dropped.
void ProcessDumpBlock(StationState& state, int ecr, std::string_view bytes, bool more);
