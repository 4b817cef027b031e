#pragma once

// Ctrl-C (SIGINT), SIGTERM and a hang-up (SIGHUP) do not kill `vemo` in the middle of a transfer:
// they are noted, and the loop aborts the transfer the way the window's
// Abort does, so the registers are told, before the program ends.
void InstallInterruptHandler();
bool Interrupted();
