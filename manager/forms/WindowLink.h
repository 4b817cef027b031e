#pragma once

#include "engine/VemoInterfLink.h"
#include "service/PortHolder.h"

// The window's link to the registers: a port that another program holds
// locked is told by that program's name, so a window started while the
// station's service runs says that the service has the ports instead of
// only that they did not open.
class WindowLink : public VemoInterfLink {
  public:
    std::string OpenProblem(const std::string& portName) const override {
        std::string problem = VemoInterfLink::OpenProblem(portName);
        return problem.empty() ? PortHolderProblem(portName) : problem;
    }
};
