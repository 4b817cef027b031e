#include "articles/ArticleTable.h"

#include "common/WholeFile.h"

#include <cctype>
#include <filesystem>

namespace {

std::string UpperText(std::string_view text) {
    std::string upper;
    for (char c : text)
        if (c != ' ') upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// A key expression the station can order by: a field, or UPPER(field).
ArticleIndex IndexOf(const MdxTag& tag, const DbfHeader& header) {
    ArticleIndex index{tag.Name, tag.KeyExpression, -1, false, tag.HasForClause};
    std::string expression = UpperText(tag.KeyExpression);
    if (expression.starts_with("UPPER(") && expression.ends_with(")")) {
        expression = expression.substr(6, expression.size() - 7);
        index.CaseInsensitive = true;
    }
    index.Field = header.FieldIndex(expression);
    return index;
}

} // namespace

ArticleTable::ArticleTable(std::unique_ptr<DbfFile> file, std::unique_ptr<SalesJournal> journal,
                           WallClock now)
    : file_(std::move(file)), journal_(std::move(journal)), now_(std::move(now)),
      barCodes_(*file_, BarCodeField) {}

std::variant<std::unique_ptr<ArticleTable>, FileError>
ArticleTable::Open(const std::string& path, ArticleTableOptions options) {
    auto opened = DbfFile::Open(path, options.Disk, options.ReadOnly);
    if (auto* error = std::get_if<FileError>(&opened)) return *error;
    auto file = std::get<std::unique_ptr<DbfFile>>(std::move(opened));
    if (std::string why = CheckArticleFields(file->Header()); !why.empty())
        return FileError{path, 0, why};
    const std::string journalPath =
        options.JournalPath.empty() ? path + ".journal" : options.JournalPath;
    auto journal = SalesJournal::Open(journalPath, options.Now, options.Disk, options.ReadOnly);
    if (auto* error = std::get_if<FileError>(&journal)) return *error;
    std::unique_ptr<ArticleTable> table(new ArticleTable(
        std::move(file), std::get<std::unique_ptr<SalesJournal>>(std::move(journal)),
        std::move(options.Now)));
    table->pendingFallbackDir_ = std::move(options.PendingFallbackDir);
    table->readOnly_ = options.ReadOnly;
    table->barCodes_.Build();
    table->LoadIndexes();
    // A table read beside its station is neither repaired nor booked on.
    if (!table->readOnly_) {
        table->RepairFromJournal();
        table->LoadPendingSales();
    }
    return table;
}

ArticleTable::~ArticleTable() {
    if (readOnly_) return;
    KeepPendingSales();
    if (!unfinishedBatch_.empty()) return;
    // A table the disk did not take is left without its close: the next
    // opening replays the journal.
    if (tableUnsynced_ && file_->Flush()) return;
    journal_->Append("close");
}

std::optional<FileError> ArticleTable::Flush() {
    if (!tableUnsynced_ && unflushed_ == 0) return std::nullopt;
    if (tableUnsynced_) {
        if (auto error = file_->Flush()) {
            if (!flushFailureNoted_)
                Note("The article table could not be written to disk (" + error->Message +
                     "); the sales journal keeps its bookings");
            flushFailureNoted_ = true;
            return error;
        }
        tableUnsynced_ = false;
        flushFailureNoted_ = false;
    }
    // The line needs no wait of its own: lost, the opening replays a few
    // lines more, each setting the figures its row already holds; the next
    // booking's line takes it to disk.
    if (unfinishedBatch_.empty())
        if (auto error = journal_->Append("checkpoint", SalesJournal::Wait::No)) return error;
    unflushed_ = 0;
    return std::nullopt;
}

void ArticleTable::FlushIfQuiet(TimePoint now) {
    // Sales kept from a full disk are tried again every second.
    if (!pending_.empty() && (!pendingFailedAt_ || now - *pendingFailedAt_ >= QuietInterval)) {
        BookPendingSales();
        if (pending_.empty())
            pendingFailedAt_.reset();
        else
            pendingFailedAt_ = now;
    }
    if (bookings_ != bookingsSeen_) {
        bookingsSeen_ = bookings_;
        lastBookingSeen_ = now;
    }
    if (!tableUnsynced_ && unflushed_ == 0) return;
    // A disk that refused is tried again after a pause, not at every turn.
    if (flushFailedAt_ && now - *flushFailedAt_ < QuietInterval) return;
    if (unflushed_ < FlushEvery && now - lastBookingSeen_ < QuietInterval) return;
    if (Flush())
        flushFailedAt_ = now;
    else
        flushFailedAt_.reset();
}

void ArticleTable::LoadIndexes() {
    const DbfHeader& header = file_->Header();
    mdxPath_ = FindMdxFile(Path());
    if (!mdxPath_.empty()) {
        if (auto bytes = ReadWholeFile(mdxPath_); auto* text = std::get_if<std::string>(&bytes))
            tags_ = ParseMdxTags(*text);
        else
            Note("The index file " + mdxPath_ +
                 " cannot be read: " + std::get<FileError>(bytes).Message);
    }
    for (const MdxTag& tag : tags_) {
        indexes_.push_back(IndexOf(tag, header));
        tagHasForClause_ = tagHasForClause_ || tag.HasForClause;
        for (std::size_t field = 0; field < header.Fields.size(); ++field)
            if (ExpressionUsesField(tag.KeyExpression, header.Fields[field].Name))
                tagFields_ |= FieldBit(field);
    }
    if (indexes_.empty()) {
        const std::string& name = header.Fields[BarCodeField].Name;
        indexes_.push_back({name, name, BarCodeField, false, false});
    }
}

DbfDate ArticleTable::Today() const {
    const std::time_t now = now_ ? now_() : std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {1900 + local.tm_year, local.tm_mon + 1, local.tm_mday};
}

RowFigures ArticleTable::Figures(uint32_t record) const {
    return {std::string(Text(record, SoldQtyField)), std::string(Text(record, StockQtyField)),
            std::string(Text(record, SoldAmtField))};
}

ArticleSubscription ArticleTable::Subscribe(ArticleObserver observer) {
    const int id = nextObserver_++;
    observers_->emplace(id, std::move(observer));
    return {observers_, id};
}

void ArticleTable::Notify(ArticleChange::Kind what, uint32_t record) {
    ++revision_;
    const ArticleChange change{what, record};
    // An observer may leave (its own subscription or another's) while being
    // told: each is looked up again before it is called.
    std::vector<int> ids;
    for (const auto& entry : *observers_)
        ids.push_back(entry.first);
    for (int id : ids) {
        const auto found = observers_->find(id);
        if (found == observers_->end()) continue;
        const ArticleObserver observer = found->second;
        observer(change);
    }
}

std::vector<std::string> ArticleTable::TakeNotices() {
    std::vector<std::string> notices;
    notices.swap(notices_);
    return notices;
}
