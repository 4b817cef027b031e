#pragma once

// What `vemo` tells the script that ran it.
namespace ExitCode {
inline constexpr int Success = 0;
// The command failed on a register (or was dropped by a question answered No).
inline constexpr int Failed = 1;
// Bad arguments, or a file that cannot be read.
inline constexpr int Usage = 2;
// Stopped by Ctrl-C (128 + SIGINT, as shells report it).
inline constexpr int Interrupted = 130;
} // namespace ExitCode
