#pragma once

#include "image/EcrFlags.h"

#include <string>

// Why a register's port did not open, in words the person at the station can
// act on. The link library only tells that an open failed; the device itself
// tells why. The texts are the system's own (UTF-8, as the device paths are),
// not the registers' 8-bit captions.

// Checks the device that portName (as "Ports.txt" names it, "COMn" included)
// stands for, after the link failed to open it. Empty when the device looks
// like a port that could be opened: then it is in use by another program, or
// the register's channel was still open.
std::string PortOpenProblem(const std::string& portName);

// The words for one outcome of that check: error is the errno of the check
// (ENOTTY for a path that is no serial device), 0 when nothing is wrong.
std::string PortProblemText(const std::string& devicePath, int error);

// Every register's problem on one line ("ECR 1, /dev/ttyUSB0: permission
// denied — ..."; "; " between registers), empty when no port has one.
std::string PortProblemsLine(const OneBasedArray<std::string, EcrCount>& problems);
