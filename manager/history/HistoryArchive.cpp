/*
 * Keeps the station's reports in a HistoryStore that is opened only when a call needs it. Each
 * Keep method first opens the store if there is none, hands the work to it, and drops the store on
 * failure so the next call opens it again. Notices from opening, and closings found late, go to
 * tell_ when one was given.
 */
#include "history/HistoryArchive.h"

#include "history/HistoryStore.h"

HistoryArchive::HistoryArchive(std::string path, std::string station, Tell tell)
    : path_(std::move(path)), station_(std::move(station)), tell_(std::move(tell)) {}

HistoryArchive::~HistoryArchive() = default;

std::optional<FileError> HistoryArchive::Open() {
    // An open store is reused as it is.
    if (store_) return std::nullopt;
    std::string notice;
    auto opened = HistoryStore::OpenForStation(path_, station_, notice);
    // The notice is told even when the opening then fails.
    if (!notice.empty() && tell_) tell_(notice);
    if (auto* error = std::get_if<FileError>(&opened)) return *error;
    store_ = std::move(std::get<std::unique_ptr<HistoryStore>>(opened));
    // After every successful open, closings found late are told.
    TellLateClosings();
    return std::nullopt;
}

void HistoryArchive::TellLateClosings() {
    // Without a tell_ the late closings are still taken from the store, but nothing is said.
    for (const auto& late : store_->TakeLateClosings())
        if (tell_)
            tell_("register " + std::to_string(late.Ecr) + " was zeroed without its closing " +
                  "being numbered (the history could not be had then): it is closing " +
                  std::to_string(late.Closing) + " now");
}

std::optional<FileError> HistoryArchive::KeepWithdrawn(int64_t report, int ecr) {
    if (auto error = Open()) return error;
    auto error = store_->ArchiveWithdrawn(report, ecr);
    // Dropping the store makes the next call open the file anew.
    if (error) store_.reset();
    return error;
}

std::variant<int64_t, FileError> HistoryArchive::KeepReport(const ArchivedReport& report) {
    if (auto error = Open()) return *error;
    auto kept = store_->ArchiveReport(report);
    if (auto* error = std::get_if<FileError>(&kept)) {
        store_.reset();
        // Found damaged only now: moved aside, and the report kept in the
        // new history.
        if (HistoryStore::IsDamage(*error) && !Open()) kept = store_->ArchiveReport(report);
        // A failed second try drops the store again, so the next call starts over.
        if (std::holds_alternative<FileError>(kept)) store_.reset();
    }
    return kept;
}

std::optional<FileError> HistoryArchive::KeepClosingDue(int64_t report,
                                                        const std::vector<int>& registers) {
    if (auto error = Open()) return error;
    auto error = store_->ArchiveClosingDue(report, registers);
    // Once a closing has been marked due, the late closings are told, as after an open.
    if (error)
        store_.reset();
    else
        TellLateClosings();
    return error;
}

std::variant<int64_t, FileError> HistoryArchive::KeepZeroed(int64_t report, int ecr) {
    if (auto error = Open()) return *error;
    auto kept = store_->ArchiveZeroed(report, ecr);
    if (std::holds_alternative<FileError>(kept)) store_.reset();
    return kept;
}
