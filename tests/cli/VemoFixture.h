#pragma once

#include "TempFolder.h"
#include "VemoProcess.h"

#include "sim/RegisterEmulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Registers emulated in this process on pseudo-terminals, and a data folder
// holding their "Ports.txt" and the character table, for `vemo --data`.
class VemoFixture : public ::testing::Test {
  protected:
    using Setup = vemo::sim::RegisterEmulator::RegisterSetup;

    void StartRegisters(std::vector<Setup> setups) {
        vemo::sim::EmulatedRegister::Timing timing;
        timing.keepAlive = std::chrono::milliseconds(500);
        emulator = std::make_unique<vemo::sim::RegisterEmulator>(std::move(setups), timing);
        std::filesystem::copy_file(VEMO_SHIPPED_CHARACTER_TABLE, folder.File("ecrprog.chr"));
        ASSERT_TRUE(emulator->writePortsFile(folder.Path() + "/"));
    }
    void StartRegisters(std::vector<vemo::sim::RegisterMemory> memories) {
        std::vector<Setup> setups;
        for (auto& memory : memories)
            setups.push_back({std::move(memory), true});
        StartRegisters(std::move(setups));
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

    TempFolder folder;
    std::unique_ptr<vemo::sim::RegisterEmulator> emulator;
};

// What a run printed, for the failure messages of the tests.
inline std::string Printed(const VemoProcess::Outcome& outcome) {
    return "exit " + std::to_string(outcome.exitCode) + (outcome.timedOut ? " (killed)" : "") +
           "\n--- stdout\n" + outcome.out + "--- stderr\n" + outcome.err;
}
