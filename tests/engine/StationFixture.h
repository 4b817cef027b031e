#pragma once

#include "IdentityTable.h"
#include "ManualClock.h"
#include "ScriptedLink.h"
#include "ScriptedOperator.h"
#include "StationInternals.h"
#include "TempFolder.h"

#include "engine/Station.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A station over a scripted link, with a data folder of its own: an identity
// character table for printable ASCII and, unless a test writes its own,
// ports for registers 1 to 3.
class StationFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        folder.Write("ecrprog.chr", IdentityTableFile());
        folder.Write("Ports.txt", "9600 /dev/ecr1\r\n9600 /dev/ecr2\r\n38400 /dev/ecr3\r\n");
    }

    void StartStation() {
        station = std::make_unique<Station>(folder.Dir(), folder.Dir(), ui, link, clock);
        station->Start();
        link.written.clear();
    }

    StationState& state() { return StationInternals::Of(*station); }

    // The register's message, then one turn of the main loop.
    void Deliver(int ecr, const std::string& bytes, int32_t result = 0) {
        link.Send(ecr, bytes, result);
        station->FastLoop();
    }
    void Ready(int ecr) { Deliver(ecr, ""); }
    // A dump cut into blocks of 192 data bytes, the last one ending it.
    void Dump(int ecr, const std::string& data) {
        for (std::size_t at = 0; at < data.size(); at += 192) {
            const bool last = at + 192 >= data.size();
            Deliver(ecr, "&" + data.substr(at, 192), last ? 0 : 9);
        }
    }

    // Signs a register on without the type read that the first sign-on of a
    // run starts (as if one had been done already).
    void BringOnline(int ecr, const std::string& name = "TILL") {
        station->image().Model.SetFromTypeRead = true;
        std::string ident = "!" + name;
        ident.resize(13, ' ');
        Deliver(ecr, ident + " 05-0B   ");
        ASSERT_TRUE(station->Online(ecr));
    }

    // Seconds of the one-second timer.
    void Seconds(int count) {
        for (int i = 0; i < count; ++i) {
            clock.Advance(std::chrono::seconds(1));
            station->ShowTime();
        }
    }

    std::vector<std::string> WrittenTo(int ecr) const {
        std::vector<std::string> texts;
        for (const auto& w : link.written)
            if (w.channel == ecr) texts.push_back(w.bytes);
        return texts;
    }

    TempFolder folder;
    ScriptedLink link;
    ManualClock clock;
    ScriptedOperator ui;
    std::unique_ptr<Station> station;
};
