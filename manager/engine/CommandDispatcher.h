#pragma once

#include "engine/CommandCode.h"

#include <functional>

class ConfigFileCommands;
class OperatorInterface;
class ProgrammingJob;
class ReadRequests;
class ReportJob;
struct StationState;

// `DispatchCommand`: turns the pending command into the start of a read, a
// file operation, the ports form, an abort or the failure message. It is
// handed the parts that do the work; the station owns them and this.
class CommandDispatcher {
  public:
    struct Parts {
        StationState& state;
        OperatorInterface& ui;
        ReadRequests& requests;
        ProgrammingJob& programming;
        ConfigFileCommands& files;
        ReportJob& reports;
        // `SelectBaudRates`: fills the ports form and shows it.
        std::function<void()> selectBaudRates;
    };

    explicit CommandDispatcher(Parts parts);

    void DispatchCommand();
    void Execute(CommandCode code);
    // Abort (7001): with `ask`, only on the operator's Yes to " Abort Data
    // Transfer ? "; a shell that has its own answer passes false.
    void Abort(bool ask);

  private:
    // No read running and none being prepared.
    bool Idle() const;
    void StartRead(CommandCode code);
    void ShowTransferFailure();
    void LoadConfFile();
    void SaveConfFile();

    StationState& state_;
    OperatorInterface& ui_;
    ReadRequests& requests_;
    ProgrammingJob& programming_;
    ConfigFileCommands& files_;
    ReportJob& reports_;
    std::function<void()> selectBaudRates_;
};
