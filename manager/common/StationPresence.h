#pragma once

#include <string>

// A running station's mark on its data folder: a shared lock on a small
// file in it, held for as long as the station lives (the window, `vemo
// serve`, any `vemo` command that talks to the registers). A restore into
// the folder asks for the lock exclusively and so tells whether a station
// runs there, whatever folder its article table is in. The lock goes with
// the process, a crash included.
class StationPresence {
  public:
    static constexpr const char* FileName = ".vemo-station.lock";

    // A folder that cannot be written holds no mark: nothing to restore
    // into there either.
    explicit StationPresence(const std::string& dataFolder);
    ~StationPresence();
    StationPresence(const StationPresence&) = delete;
    StationPresence& operator=(const StationPresence&) = delete;

    // Whether a station (this process's or another's) holds the folder.
    static bool StationRunsOn(const std::string& dataFolder);

  private:
    int fd_ = -1;
};
