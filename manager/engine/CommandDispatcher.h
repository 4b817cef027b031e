#pragma once

#include "engine/CommandCode.h"

#include <memory>

class ConfigFileCommands;
class OperatorInterface;
class ReadRequests;
class Station;
struct StationState;

// `DispatchCommand`: turns the pending command into the start of a read, a
// file operation, the ports form, an abort or the failure message.
class CommandDispatcher {
public:
    CommandDispatcher(Station& station, StationState& state, OperatorInterface& ui, ReadRequests& requests);
    ~CommandDispatcher();

    void DispatchCommand();
    void Execute(CommandCode code);
    // "Load Conf File" and "Save Conf File", which remember the file last used.
    ConfigFileCommands& ConfigFiles() { return *files_; }

private:
    // No read running and none being prepared.
    bool Idle() const;
    void StartRead(CommandCode code);
    void Abort();
    void ShowTransferFailure();
    void LoadConfFile();
    void SaveConfFile();

    Station& station_;
    StationState& state_;
    OperatorInterface& ui_;
    ReadRequests& requests_;
    std::unique_ptr<ConfigFileCommands> files_;
};
