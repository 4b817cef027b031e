#pragma once

#include "image/EcrModel.h"
#include "image/EcrOptions.h"

#include <cstdint>

// The printer options word as the register is to get it: the bits its model
// fixes (`OptionMask`) are cleared.
uint16_t OptionsWord(const EcrModel& model, const EcrOptions& options);
