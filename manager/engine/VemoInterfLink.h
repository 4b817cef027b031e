/*
 * Declares the EcrLink implementation that calls the link library directly; each operation
 * overrides the interface.
 */
#pragma once

#include "engine/EcrLink.h"

// The serial links as the link library provides them.
class VemoInterfLink : public EcrLink {
  public:
    int32_t Open(const std::string& portName, int32_t channel, int32_t lineConfig) override;
    LinkMessage Read(int32_t flags) override;
    int32_t Write(const std::string& bytes) override;
    void Close(int32_t channel) override;
    MessageLines LastMessage(int32_t channel, bool withdraw) override;
    std::string OpenProblem(const std::string& portName) const override;
};
