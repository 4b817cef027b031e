#pragma once

#include <cstdint>

// Which transfer menus the window enables: "Get Data", "Configure" and
// "Reports" while the station is idle, "Abort" while it is busy.
class TransferMenus {
  public:
    void SetTransferMenus(bool busy) {
        if (busy != busy_) ++revision_;
        busy_ = busy;
    }
    bool GetDataEnabled() const { return !busy_; }
    bool ConfigureEnabled() const { return !busy_; }
    bool ReportsEnabled() const { return !busy_; }
    bool AbortEnabled() const { return busy_; }

    uint64_t Revision() const { return revision_; }

  private:
    bool busy_ = false;
    uint64_t revision_ = 0;
};
