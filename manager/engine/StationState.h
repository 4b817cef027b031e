#pragma once

#include "articles/ArticleTable.h"
#include "common/CaptionTable.h"
#include "engine/ByteLog.h"
#include "engine/CommandQueue.h"
#include "engine/EcrContext.h"
#include "engine/HandshakeState.h"
#include "engine/MonitorState.h"
#include "engine/PortsConfig.h"
#include "engine/PortsForm.h"
#include "engine/ProgressState.h"
#include "engine/ReceiptMonitor.h"
#include "engine/ReportState.h"
#include "engine/RequestList.h"
#include "engine/TargetSelection.h"
#include "engine/TransferMenus.h"
#include "files/StartupDefaults.h"
#include "image/CharacterTable.h"
#include "image/EcrConfigImage.h"
#include "image/EcrFlags.h"
#include "image/MemoryMap.h"

#include <cstdint>
#include <memory>
#include <string>

// Everything the station keeps for the whole run, in one place. The Station
// owns it; the engine's parts (conversation, readers, dispatcher) work on it
// by reference. Nothing here is global.
struct StationState {
    StationState() : selection(image.Credentials) {}
    StationState(const StationState&) = delete;
    StationState& operator=(const StationState&) = delete;

    // Folders, with their trailing separator: where the station's files live
    // and where the shipped read-only files come from when it has none.
    std::string dataDir;
    std::string programDir;

    CaptionTable captions;
    CharacterTable characters;
    std::string characterTableProblem; // empty when "ecrprog.chr" was whole
    MemoryMap memoryMap;
    StartupDefaults defaults;

    EcrConfigImage image;
    // The article table the registers sell from; none: every code is
    // answered as the register's own PLU.
    std::unique_ptr<ArticleTable> articles;
    uint64_t articlesRevision = 0;
    bool totalKeyM = false; // "TOT = 'm'" ticked on the type form
    bool verifyDone = false;

    OneBasedArray<EcrContext, EcrCount> ecr;
    OneBasedArray<std::string, EcrCount> ecrNames;
    EcrFlags onlineEcr;
    // Registers whose link is open: those can be asked to sign on.
    EcrFlags linkOpen;
    // Why a register's port did not open, when that is known (UTF-8 text of
    // the system, see PortProblem.h); shown with the monitor lines.
    OneBasedArray<std::string, EcrCount> portProblems;
    EcrFlags failedEcr;
    RequestList requestList;

    int currentEcr = 0; // the register of the message being handled
    bool dumpActive = false;
    bool progActive = false;
    int32_t dumpSequence = 0; // blocks handled in the current read
    // The registers the last read was started for, and those of them whose
    // reader came to its end (set when the read ends).
    EcrFlags readTargets;
    EcrFlags readCompleted;
    bool reopenLinks = false; // the next receive step opens the links again
    // The running read is the type read the station started by itself when
    // a register signed on; its end must not start the command that waits
    // for the selection dialog.
    bool automaticRead = false;
    // The register whose type read set the model in this run (0: none). Its
    // identification may still change the model code; another's may not.
    int modelFromEcr = 0;
    // A read that waits for the type read of its register: the model the
    // image holds came from another register, whose record sizes and model
    // code would be wrong for this one.
    CommandCode readAfterTypeRead = 0;
    HandshakeState handshake;
    StationClock::TimePoint lastMessageAt{}; // when a register last said something

    CommandQueue commands;
    MonitorState monitor;
    ByteLog byteLog;
    ReceiptMonitor receipts;
    ProgressState progress;
    TransferMenus menus;
    TargetSelection selection;
    PortsConfig ports;
    PortsForm portsForm;
    ReportState reports;

    std::string dateTimeText;    // the status bar's `DataOra`
    bool heartbeat = false;      // Label30: one blank or two
    uint64_t onlineRevision = 0; // grows when an on-line flag changes
    uint64_t imageRevision = 0;  // grows when a reader or a file changes the image
    uint64_t portsRevision = 0;  // grows when the ports form opens or closes

    // Path of a file of the data folder.
    std::string DataFile(const std::string& name) const { return dataDir + name; }
    // A read-only file: the data folder's copy, or else the installed one.
    std::string ShippedFile(const std::string& name) const;

    void SetOnline(int ecr, bool online);
    // The register's part in a job failed: it is on the "Fail on" line.
    void MarkFailed(int ecr);
};
