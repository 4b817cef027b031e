#pragma once

#include "EmulatedShop.h"
#include "VemoProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Registers emulated in this process on pseudo-terminals, and a data folder
// holding their "Ports.txt" and the character table, for `vemo --data`.
class VemoFixture : public ::testing::Test, public EmulatedShop {
  protected:
    using Setup = RegisterSetup;
    void StartRegisters(std::vector<Setup> setups) {
        Timing timing;
        timing.keepAlive = std::chrono::milliseconds(500);
        StartEmulator(std::move(setups), timing);
        ASSERT_TRUE(portsWritten);
    }
    void StartRegisters(std::vector<vemo::sim::RegisterMemory> memories) {
        StartRegisters(SignOnAtPowerUp(std::move(memories)));
    }

    // `vemo --data FOLDER args...`
    std::vector<std::string> Args(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--data", folder.Path()});
        return args;
    }
    VemoProcess::Outcome Vemo(std::vector<std::string> args,
                              std::chrono::seconds limit = std::chrono::seconds(60)) const {
        return VemoProcess::Run(Args(std::move(args)), limit);
    }

    // The request codes the register answered with dumps after its last type
    // read (924, 926, 931): what the command itself asked for.
    std::vector<int> DumpsAfterTypeRead(int ecr) const {
        const std::vector<int> dumps = emulator->status(ecr).dumpsSent;
        const auto typeEnd = std::find(dumps.rbegin(), dumps.rend(), 931);
        if (typeEnd == dumps.rend()) return dumps;
        return std::vector<int>(typeEnd.base(), dumps.end());
    }
};

// What a run printed, for the failure messages of the tests.
inline std::string Printed(const VemoProcess::Outcome& outcome) {
    return "exit " + std::to_string(outcome.exitCode) + (outcome.timedOut ? " (killed)" : "") +
           "\n--- stdout\n" + outcome.out + "--- stderr\n" + outcome.err;
}
