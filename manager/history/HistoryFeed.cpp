#include "history/HistoryFeed.h"

#include "articles/ArticleFields.h"
#include "articles/ArticleTable.h"
#include "audit/AuditTrail.h"
#include "history/HistoryStore.h"
#include "history/HistoryText.h"

HistoryFeed::HistoryFeed(std::string historyPath, Tell tell)
    : path_(std::move(historyPath)), tell_(std::move(tell)) {}

HistoryFeed::~HistoryFeed() = default;

void HistoryFeed::Take(const ArticleTable& table, int decimals) {
    if (given_up_) return;
    if (!store_) {
        std::string notice;
        auto opened = HistoryStore::OpenForStation(path_, AuditTrail::HostName(), notice);
        if (!notice.empty()) tell_(notice);
        if (auto* error = std::get_if<FileError>(&opened)) {
            tell_(error->Describe() + ": selling goes on without the sales history");
            given_up_ = true;
            return;
        }
        store_ = std::move(std::get<std::unique_ptr<HistoryStore>>(opened));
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
        tell_(error->Describe() + ": selling goes on without the sales history");
        given_up_ = true;
        store_.reset();
    }
}
