#include "history/HistoryFeed.h"

#include "articles/ArticleFields.h"
#include "articles/ArticleTable.h"
#include "audit/AuditTrail.h"
#include "history/HistoryStore.h"
#include "history/HistoryText.h"

HistoryFeed::HistoryFeed(std::string historyPath, Tell tell)
    : path_(std::move(historyPath)), tell_(std::move(tell)) {}

HistoryFeed::~HistoryFeed() = default;

void HistoryFeed::Fail(const std::string& problem) {
    // Told once while it lasts, not at each try.
    if (!failing_) tell_(problem + ": selling goes on without the sales history");
    failing_ = true;
    retryAt_ = Clock::now() + RetryAfter;
}

void HistoryFeed::Take(const ArticleTable& table, int decimals) {
    if (failing_ && Clock::now() < retryAt_) return;
    if (!store_) {
        std::string notice;
        auto opened = HistoryStore::OpenForStation(path_, AuditTrail::HostName(), notice);
        if (!notice.empty()) tell_(notice);
        if (auto* error = std::get_if<FileError>(&opened)) {
            Fail(error->Describe());
            return;
        }
        store_ = std::move(std::get<std::unique_ptr<HistoryStore>>(opened));
        store_->SetLockWait(LockWaitMs);
        store_->SetCacheKb(CacheKb);
    }
    const auto nameOf = [&table](std::string_view code) {
        const auto record = table.FindCode(code);
        // The history's text is UTF-8; the table's is in its own code page.
        return record ? Utf8FromCodePage(table.Text(*record, NameField), table.CodePage())
                      : std::string();
    };
    auto imported = store_->ImportJournal(table.Journal().Path(), nameOf, decimals);
    if (auto* error = std::get_if<FileError>(&imported);
        error && HistoryStore::IsDamage(*error) && !movedAside_) {
        movedAside_ = true;
        // Found damaged only now: moved aside at the next opening, and the
        // journal taken into the new history whole.
        store_.reset();
        Take(table, decimals);
        return;
    }
    if (auto* error = std::get_if<FileError>(&imported)) {
        // The store stays open: the import is tried again as it is, and
        // reopening would wait for the lock at full length.
        Fail(error->Describe());
        return;
    }
    if (failing_) {
        failing_ = false;
        tell_("the sales history takes bookings again: caught up from the sales journal");
    }
}
