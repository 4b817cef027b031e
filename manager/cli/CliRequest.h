#pragma once

#include "engine/CommandCode.h"
#include "image/EcrFlags.h"
#include "reports/ReportFile.h"

#include <optional>
#include <string>
#include <vector>

// What the command line asked for, checked and ready to run.
struct CliRequest {
    enum class Kind { Help, Version, Status, Read, Program, Report, Serve, Folder };

    Kind kind = Kind::Help;
    // For Help: the command whose help is wanted, or "" for the overview.
    std::string helpTopic;

    std::string dataDir;     // --data; "" = the station's default folder
    std::string captureFile; // --capture: where the link records its traffic; "" = none

    EcrFlags registers;      // --ecr: the registers named, ticked
    CommandCode command = 0; // the Get Data or Configure code of KIND or MODE
    std::string kindWord;    // KIND or MODE as typed, for the messages
    std::string outFile;     // read and report --out
    std::string inFile;      // program --in
    ReportFileForm reportForm = ReportFileForm::Text; // report --format, or --out's extension
    bool zero = false;                                // report --zero
    std::optional<std::string> password;              // program and report --password
    std::optional<std::string> serviceCode;           // program --service-code, as typed
    bool yes = false;                                 // --yes
    int timeoutSeconds = 30;                          // --timeout, or status --wait
    std::string articlesFile; // serve --articles; "" = the one of Default.txt
    std::string journalFile;  // serve --journal; "" = beside the table
    // Folder: the command (audit, backup, restore, release) and the words
    // after it, for its own parser (cli/FolderCommands.h).
    std::string folderCommand;
    std::vector<std::string> commandWords;
};
