#pragma once

#include "Event.h"
#include "Shop.h"
#include "SimArchive.h"
#include "SimClock.h"
#include "SimLink.h"
#include "SimRegister.h"
#include "SimWire.h"

#include "ScriptedOperator.h"

#include "articles/DiskLayer.h"
#include "engine/Station.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vemo::simulation {

// The whole shop in one process: the real station over the real link
// library, the simulated wire, the registers and the simulated clock, with
// a data folder of its own (in memory where the system has a tmpfs, since
// the article table syncs every booking). Time moves only in Run: the
// station's loop turns as the window would turn it (every PollInterval, and
// again at once while a register has something to say), its one-second
// timer ticks, and the registers' own timers fire.
class World {
  public:
    explicit World(const ShopConfig& config);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Signs every register on and reads the first one's data into the image,
    // so that what Configure programs is what the registers already hold.
    // False when the shop did not come up.
    bool SetUp();

    // Does what the event says; false when it could not be done now (the
    // dialog it needs is not open, the register is off): nothing happened.
    bool Apply(const Event& event);
    // Lets `duration` of simulated time pass. `afterTurn` runs after every
    // turn of the station's loop and every tick of its one-second timer.
    void Run(Micros duration, const std::function<void()>& afterTurn);

    const ShopConfig& Config() const { return config_; }
    int Registers() const { return config_.registers; }
    Micros Now() const { return clock_.now; }
    Station& station() { return *station_; }
    const Station& station() const { return *station_; }
    SimRegister& Register(int ecr) { return *registers_[static_cast<std::size_t>(ecr - 1)]; }
    const SimRegister& Register(int ecr) const {
        return *registers_[static_cast<std::size_t>(ecr - 1)];
    }
    SimLink& link() { return *link_; }
    const SimLink& link() const { return *link_; }
    ScriptedOperator& ui() { return ui_; }

    std::string Folder() const { return folder_; }
    // The station's sales history in the folder, when the run keeps one.
    const SimArchive* archive() const { return archive_.get(); }
    // Whether every World made from now on gives its station a sales history
    // (`vemo_simulate --closings`): the closings are then judged, at some
    // cost in speed, and Zeroize waits for each report and closing to be
    // kept, as in the shells.
    static void KeepHistory(bool keep);
    std::string TablePath(int table) const;
    // The table the station sells from now (1 or 2; 0 when none is open).
    int OpenTable() const { return openTable_; }
    // Grows with every Load Database: a table reopened is another table object.
    int TableLoads() const { return tableLoads_; }
    const std::optional<std::string>& SavedConfigFile() const { return savedConfig_; }
    int ReportsSaved() const { return reportsSaved_; }
    std::string ReportPath(int number) const;

    // Hands over what the station writes to a register, with the moment.
    std::function<void(int ecr, const std::string& bytes)> onHandOff;
    // Called just before the Zeroize button is pressed.
    std::function<void()> beforeZeroize;
    // Called just before the article table changes.
    std::function<void()> beforeTableChange;

  private:
    void InstallSabotage();
    bool ApplyAtRegister(const Event& event);
    bool ApplyAtStation(const Event& event);
    bool Confirm(int mask);
    void Turn();
    void SkipEmptyTurns(Micros until);
    Micros PollInterval() const;
    static Micros ToMicros(StationClock::TimePoint at);

    ShopConfig config_;
    std::string folder_;
    SimClock clock_;
    std::vector<std::unique_ptr<SimRegister>> registers_;
    std::unique_ptr<SimWire> wire_;
    std::unique_ptr<SimLink> link_;
    ScriptedOperator ui_;
    std::unique_ptr<SimArchive> archive_; // outlives the station, which holds it
    std::unique_ptr<Station> station_;
    std::unique_ptr<DiskLayer> disk_;
    Micros nextPoll_ = 0;
    Micros nextSecond_ = 0;
    int quietTurns_ = 0;
    int openTable_ = 0;
    int tableLoads_ = 0;
    std::optional<std::string> savedConfig_;
    int reportsSaved_ = 0;
};

} // namespace vemo::simulation
