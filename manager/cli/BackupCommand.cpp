#include "audit/AuditTrail.h"
#include "backup/BackupRestore.h"
#include "backup/StationBackup.h"
#include "cli/ExitCode.h"
#include "cli/FolderCommands.h"
#include "cli/Interrupt.h"
#include "common/StationPresence.h"
#include "history/HistoryStore.h"

#include <chrono>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace {

// How long `vemo backup` waits for the running station (vemo serve or the
// window) that holds the table to take the backup: each looks for requests
// about once a second.
constexpr std::chrono::seconds HandoverWait{30};

std::string WithSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

int Usage(std::FILE* err, const std::string& problem, const std::string& command) {
    std::fprintf(err, "vemo: %s\nusage: %s\n", problem.c_str(),
                 FolderCommandUsage(command).c_str());
    return ExitCode::Usage;
}

// The backup taken by the station that has the table open, between two of
// its bookings.
std::optional<BackupOutcome> AskRunningStation(const std::string& dataFolder,
                                               const std::string& folder, std::FILE* err) {
    // Withdrawn if the command is interrupted or hung up on while it waits.
    InstallInterruptHandler();
    if (auto error = BackupHandover::Ask(dataFolder, folder)) {
        std::fprintf(err, "vemo: %s\n", error->Describe().c_str());
        return std::nullopt;
    }
    std::fprintf(err, "vemo: the article table is open in a running station: asking it for "
                      "the backup\n");
    const auto deadline = std::chrono::steady_clock::now() + HandoverWait;
    const std::string request = dataFolder + BackupHandover::RequestName;
    // Once the station has taken the request on, the archive of a large
    // history takes as long as it takes: the answer is waited for while
    // the station runs.
    bool taken = false;
    while (true) {
        if (Interrupted()) {
            std::filesystem::remove(request);
            std::fprintf(err, taken ? "vemo: interrupted: the station goes on with the backup\n"
                                    : "vemo: interrupted: the request is withdrawn\n");
            return std::nullopt;
        }
        if (auto answer = BackupHandover::TakeAnswer(dataFolder)) return answer;
        if (!taken && !std::filesystem::exists(request)) taken = true;
        if (taken && !StationPresence::StationRunsOn(dataFolder)) {
            if (auto answer = BackupHandover::TakeAnswer(dataFolder)) return answer;
            std::fprintf(err, "vemo: the station stopped before the backup was written\n");
            return std::nullopt;
        }
        if (!taken && std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Withdrawn, so that a station started later does not take it unasked.
    std::filesystem::remove(request);
    std::fprintf(err, "vemo: the program that has the article table open did not take the "
                      "backup: take it there, or close the table\n");
    return std::nullopt;
}

int Backup(const std::vector<std::string>& words, const std::string& dataFolder, std::FILE* out,
           std::FILE* err) {
    std::string folder, verify;
    for (std::size_t at = 0; at < words.size(); ++at) {
        std::string word = words[at], value;
        if (const auto equals = word.find('='); equals != std::string::npos) {
            value = word.substr(equals + 1);
            word.resize(equals);
        } else if (at + 1 < words.size()) {
            value = words[++at];
        }
        if (word != "--to" && word != "--verify")
            return Usage(err,
                         word.compare(0, 2, "--") == 0 ? word + " is not an option of backup"
                                                       : "unexpected \"" + word + "\"",
                         "backup");
        if (value.empty()) return Usage(err, word + " needs a value", "backup");
        std::string& into = word == "--to" ? folder : verify;
        if (!into.empty()) return Usage(err, word + " given twice", "backup");
        into = value;
    }
    if (!verify.empty()) {
        if (!folder.empty()) return Usage(err, "--verify takes no --to", "backup");
        std::vector<std::string> flags;
        auto checked = VerifyBackup(verify, &flags);
        if (auto* error = std::get_if<FileError>(&checked)) {
            std::fprintf(err, "vemo: %s\n", error->Describe().c_str());
            return ExitCode::Failed;
        }
        const auto& problems = std::get<std::vector<std::string>>(checked);
        for (const std::string& problem : problems)
            std::fprintf(err, "vemo: %s: %s\n", verify.c_str(), problem.c_str());
        // The log's break is the log's: the data beside it restores.
        for (const std::string& flag : flags)
            std::fprintf(err, "vemo: %s: %s (flagged: a restore puts it back as it is)\n",
                         verify.c_str(), flag.c_str());
        if (!problems.empty()) return ExitCode::Failed;
        std::fprintf(out, "%s: every file opens%s\n", verify.c_str(),
                     flags.empty() ? "" : "; the audit log is flagged");
        return ExitCode::Success;
    }
    // A folder named relative to where the command was typed, resolved here:
    // a running station asked for the backup works from another folder.
    folder = folder.empty()
                 ? DefaultBackupFolder(dataFolder)
                 : WithSlash(std::filesystem::absolute(folder).lexically_normal().string());
    const BackupPlan plan = PlanBackup(dataFolder);
    // A backup vemo takes itself is in the data folder's log; one a running
    // station takes for it is in that station's.
    AuditTrail trail(dataFolder, "vemo");
    Audit::Install(&trail);
    std::optional<BackupOutcome> outcome =
        TakeBackup(plan, folder, TableHold::TakeLock, std::time(nullptr));
    Audit::Install(nullptr);
    for (const std::string& problem : trail.TakeProblems())
        std::fprintf(err, "vemo: %s\n", problem.c_str());
    if (outcome->TableHeldElsewhere) outcome = AskRunningStation(dataFolder, folder, err);
    if (!outcome) return ExitCode::Failed;
    if (outcome->Error) {
        std::fprintf(err, "vemo: backup not taken: %s\n", outcome->Error->Describe().c_str());
        return ExitCode::Failed;
    }
    for (const std::string& removed : outcome->Removed)
        std::fprintf(err, "vemo: removed %s (rotation)\n", removed.c_str());
    std::fprintf(out, "%s\n", outcome->ArchivePath.c_str());
    return ExitCode::Success;
}

} // namespace

int RunBackup(const std::vector<std::string>& words, const std::string& dataFolder, std::FILE* out,
              std::FILE* err) {
    return Backup(words, dataFolder, out, err);
}

int RunRestore(const std::vector<std::string>& words, const std::string& dataFolder, std::FILE* out,
               std::FILE* err) {
    std::string archive;
    RestoreOptions options;
    for (const std::string& word : words) {
        if (word == "--force") {
            options.Force = true;
        } else if (word.compare(0, 2, "--") == 0) {
            return Usage(err, word + " is not an option of restore", "restore");
        } else if (archive.empty()) {
            archive = word;
        } else {
            return Usage(err, "unexpected \"" + word + "\"", "restore");
        }
    }
    if (archive.empty()) return Usage(err, "restore needs an ARCHIVE", "restore");
    auto restored = RestoreBackup(archive, dataFolder, options);
    if (auto* error = std::get_if<FileError>(&restored)) {
        std::fprintf(err, "vemo: not restored: %s\n", error->Describe().c_str());
        return ExitCode::Failed;
    }
    const auto& result = std::get<RestoreResult>(restored);
    // The restored folder's own log, chained on from the archive's: what
    // came from where, what it replaced and where that is kept.
    std::string details = "from " + archive;
    if (!result.Replaced.empty()) {
        details += "; replaced ";
        for (std::size_t at = 0; at < result.Replaced.size(); ++at)
            details += (at ? ", " : "") + result.Replaced[at];
        details += " (kept in " + result.AsideFolder + ")";
    }
    if (!result.FormerTable.empty())
        details += "; the station sold from " + result.FormerTable + " before";
    for (const std::string& flag : result.LogFlags)
        details += "; the archive's log is flagged: " + flag;
    AuditTrail trail(dataFolder, "vemo");
    trail.Record(AuditAction::Restore, "", details);
    for (const std::string& problem : trail.TakeProblems())
        std::fprintf(err, "vemo: %s\n", problem.c_str());
    for (const std::string& flag : result.LogFlags)
        std::fprintf(err, "vemo: %s: %s (restored as it is, flagged)\n", archive.c_str(),
                     flag.c_str());
    for (const std::string& name : result.Replaced)
        std::fprintf(err, "vemo: replaced %s (kept in %s)\n", name.c_str(),
                     result.AsideFolder.c_str());
    for (const std::string& file : result.Files)
        std::fprintf(out, "%s\n", file.c_str());
    if (const std::string note = HistoryStore::RestoredNote(dataFolder + "history.sqlite");
        !note.empty())
        std::fprintf(err, "vemo: %s\n", note.c_str());
    return ExitCode::Success;
}
