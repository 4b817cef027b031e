#pragma once

#include "engine/CommandCode.h"
#include "image/programming/ProgrammingMode.h"

#include <optional>

// The Configure commands: a programming mode each, and the two steps of
// sending one PLU from the PLU editor.
namespace Command {
inline constexpr CommandCode ConfigureHeader = 4001;
inline constexpr CommandCode ConfigureMessages = 4002;
inline constexpr CommandCode ConfigureVatRates = 4003;
inline constexpr CommandCode ConfigureCashiers = 4004;
inline constexpr CommandCode ConfigureDepartments = 4005;
inline constexpr CommandCode ConfigurePlu = 4006;
inline constexpr CommandCode ConfigureOptions = 4007;
inline constexpr CommandCode ConfigureCurrencies = 4008;
inline constexpr CommandCode ConfigureAllData = 4009;
inline constexpr CommandCode ChooseTargetsForPlu = 4010;
inline constexpr CommandCode SendSinglePlu = 4011;
inline constexpr CommandCode ConfigurePluPrices = 4012;
} // namespace Command

// The command that runs a mode (and that a verification read re-issues).
inline CommandCode CommandForMode(ProgrammingMode mode) {
    return mode == ProgrammingMode::PluPrices
               ? Command::ConfigurePluPrices
               : static_cast<CommandCode>(4000 + static_cast<int>(mode));
}

// The mode a Configure command runs; none for other codes.
inline std::optional<ProgrammingMode> ModeForCommand(CommandCode code) {
    if (code == Command::ConfigurePluPrices) return ProgrammingMode::PluPrices;
    if (code >= Command::ConfigureHeader && code <= Command::ConfigureAllData)
        return static_cast<ProgrammingMode>(code - 4000);
    return std::nullopt;
}
