#include "HistoryFixture.h"
#include "history/HistoryArchive.h"
#include "history/HistorySchema.h"
#include "history/PeriodKeys.h"
#include "reports/ReportText.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::vector<ClosingNumber> Closed(HistoryStore& store, const ArchivedReport& report) {
    auto numbers = store.ArchiveClosing(report);
    if (auto* error = std::get_if<FileError>(&numbers)) {
        ADD_FAILURE() << error->Describe();
        return {};
    }
    return std::get<std::vector<ClosingNumber>>(numbers);
}

std::string One(HistoryStore& store, const std::string& sql) {
    auto rows = store.Run(sql, {});
    if (auto* error = std::get_if<std::string>(&rows)) return "error: " + *error;
    const auto& result = std::get<ResultRows>(rows);
    return result.empty() || result[0].empty() ? "" : result[0][0].value_or("NULL");
}

void RawSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST_F(HistoryFixture, ANewFileIsWrittenAheadAndKeepsItsStation) {
    {
        auto store = OpenStore("branch-north");
        ASSERT_TRUE(store);
        EXPECT_EQ(One(*store, "PRAGMA journal_mode"), "wal");
        EXPECT_EQ(One(*store, "PRAGMA synchronous"), "2"); // FULL
    }
    auto again = OpenStore("another-name");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->StationName(), "branch-north");
}

TEST_F(HistoryFixture, ClosingsAreNumberedPerRegisterFromOneWithoutGaps) {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(Closed(*store, Totals("2026-12-11 20:00", {1, 2})),
              (std::vector<ClosingNumber>{{1, 1}, {2, 1}}));
    EXPECT_EQ(Closed(*store, Totals("2026-12-12 20:00", {2, 3})),
              (std::vector<ClosingNumber>{{2, 2}, {3, 1}}));

    // A report read first and zeroed after its save.
    auto read = store->ArchiveReport(Totals("2026-12-13 20:00", {1}));
    ASSERT_TRUE(std::holds_alternative<int64_t>(read));
    const int64_t report = std::get<int64_t>(read);
    auto zeroed = store->ArchiveClosing(report);
    ASSERT_TRUE(std::holds_alternative<std::vector<ClosingNumber>>(zeroed));
    EXPECT_EQ(std::get<std::vector<ClosingNumber>>(zeroed), (std::vector<ClosingNumber>{{1, 2}}));

    // Zeroing the same report twice is refused and takes no number.
    auto twice = store->ArchiveClosing(report);
    ASSERT_TRUE(std::holds_alternative<FileError>(twice));
    EXPECT_NE(std::get<FileError>(twice).Message.find("already closed"), std::string::npos);
    EXPECT_EQ(Closed(*store, Totals("2026-12-14 20:00", {1})),
              (std::vector<ClosingNumber>{{1, 3}}));
    // A report never zeroed is kept, without a closing.
    ASSERT_TRUE(
        std::holds_alternative<int64_t>(store->ArchiveReport(Totals("2026-12-15 20:00", {1}))));
    EXPECT_EQ(One(*store, "SELECT count(*) FROM report"), "5");
    EXPECT_EQ(One(*store, "SELECT count(*) FROM closing"), "6");
}

// The station's zeroing: the closing due first, for the registers sent the
// zero message; a number only for each that took it. One that never took
// it has no closing, and the numbers of the next go on without a gap.
TEST_F(HistoryFixture, AClosingIsNumberedOnlyForARegisterThatTookItsZero) {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    auto read = store->ArchiveReport(Totals("2026-12-13 20:00", {1, 2}));
    ASSERT_TRUE(std::holds_alternative<int64_t>(read));
    const int64_t report = std::get<int64_t>(read);
    ASSERT_EQ(store->ArchiveClosingDue(report, {1, 2}), std::nullopt);
    auto first = store->ArchiveZeroed(report, 2);
    ASSERT_TRUE(std::holds_alternative<int64_t>(first));
    EXPECT_EQ(std::get<int64_t>(first), 1);
    ASSERT_EQ(store->ArchiveWithdrawn(report, 1), std::nullopt);
    EXPECT_EQ(One(*store, "SELECT count(*) FROM closing_due"), "2");
    EXPECT_EQ(One(*store, "SELECT group_concat(ecr) FROM closing"), "2");
    // Register 1 took nothing: its next closing is its first.
    EXPECT_EQ(Closed(*store, Totals("2026-12-14 20:00", {1, 2})),
              (std::vector<ClosingNumber>{{1, 1}, {2, 2}}));
    // A register the report does not hold is refused, and nothing is kept.
    auto stranger = store->ArchiveClosingDue(report, {1, 5});
    ASSERT_TRUE(stranger.has_value());
    EXPECT_NE(stranger->Message.find("register 5"), std::string::npos) << stranger->Message;
    EXPECT_EQ(One(*store, "SELECT count(*) FROM closing_due"), "2");
}

// A register that took its zero while the history could not number its
// closing (locked, or the station stopped in between) gets its closing all
// the same: when the station opens the file once that zero is long over, or
// before the register's next closing due; a withdrawn zero never does.
TEST_F(HistoryFixture, AZeroTakenWithoutItsNumberIsNumberedLater) {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    const int64_t report =
        std::get<int64_t>(store->ArchiveReport(Totals("2026-12-13 20:00", {1, 2, 3})));
    ASSERT_EQ(store->ArchiveClosingDue(report, {1, 2, 3}), std::nullopt);
    EXPECT_EQ(std::get<int64_t>(store->ArchiveZeroed(report, 2)), 1);
    ASSERT_EQ(store->ArchiveWithdrawn(report, 3), std::nullopt);
    // Register 1 took its zero; its number was never written.
    store.reset();
    store = OpenStore();
    EXPECT_TRUE(store->TakeLateClosings().empty()) << "its zero may still be on its way";
    store.reset();
    RawSql(Path(), "UPDATE closing_due SET stamp = '2026-01-02T20:05:00+01:00'");
    store = OpenStore();
    EXPECT_EQ(store->TakeLateClosings(), (std::vector<ClosingNumber>{{1, 1}}));
    EXPECT_EQ(One(*store, "SELECT group_concat(ecr || ':' || closing) FROM (SELECT * FROM closing "
                          "ORDER BY seq)"),
              "2:1,1:1");

    // The same while the station runs: the register's next zero numbers
    // the last one first, and the station is told.
    store.reset();
    std::vector<std::string> told;
    HistoryArchive archive(Path(), "shop-1",
                           [&](const std::string& text) { told.push_back(text); });
    const int64_t next = std::get<int64_t>(archive.KeepReport(Totals("2026-12-14 20:00", {2})));
    ASSERT_EQ(archive.KeepClosingDue(next, {2}), std::nullopt);
    // Register 2 takes it, but its number is not written.
    const int64_t third = std::get<int64_t>(archive.KeepReport(Totals("2026-12-15 20:00", {2})));
    ASSERT_EQ(archive.KeepClosingDue(third, {2}), std::nullopt);
    EXPECT_EQ(told, (std::vector<std::string>{
                        "register 2 was zeroed without its closing being numbered (the history "
                        "could not be had then): it is closing 2 now"}));
    auto numbered = archive.KeepZeroed(third, 2);
    ASSERT_TRUE(std::holds_alternative<int64_t>(numbered));
    EXPECT_EQ(std::get<int64_t>(numbered), 3);
}

TEST_F(HistoryFixture, AClosingThatFailsHalfWayLeavesNothingAndTakesNoNumber) {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    Closed(*store, Totals("2026-12-12 20:00", {1}));
    // The same register twice in one report: its second row breaks a unique
    // index after the first register's rows and closing were written.
    ArchivedReport broken = Totals("2026-12-13 20:00", {2, 1, 1});
    auto failed = store->ArchiveClosing(broken);
    ASSERT_TRUE(std::holds_alternative<FileError>(failed));
    EXPECT_EQ(std::get<FileError>(failed).File, Path());
    EXPECT_EQ(One(*store, "SELECT count(*) FROM report"), "1");
    EXPECT_EQ(One(*store, "SELECT count(*) FROM totals"), "1");
    EXPECT_EQ(One(*store, "SELECT count(*) FROM hour"), "24");
    EXPECT_EQ(Closed(*store, Totals("2026-12-13 21:00", {2, 1})),
              (std::vector<ClosingNumber>{{1, 2}, {2, 1}}));
}

TEST_F(HistoryFixture, AClosingReprintsItsSavedTextByteForByte) {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    ArchivedReport first = Totals("2026-12-12 20:00", {4});
    first.Text = std::string("  P L U   R E P O R T\r\n  1  CAF\xC8 \x01\r\n\0tail", 38);
    Closed(*store, first);
    ArchivedReport second = Totals("2026-12-13 20:00", {4});
    second.Text = "second\r\n";
    Closed(*store, second);

    auto text = store->ClosingText(4, 1);
    ASSERT_TRUE(std::holds_alternative<std::optional<std::string>>(text));
    EXPECT_EQ(std::get<std::optional<std::string>>(text), first.Text);
    EXPECT_EQ(std::get<std::optional<std::string>>(store->ClosingText(4, 2)), second.Text);
    EXPECT_FALSE(std::get<std::optional<std::string>>(store->ClosingText(4, 3)));
    EXPECT_FALSE(std::get<std::optional<std::string>>(store->ClosingText(1, 1)));
}

TEST_F(HistoryFixture, FiguresAreKeptPerRegisterAsParsed) {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    ArchivedReport plu;
    plu.Kind = ReportKind::Plu;
    plu.Time = LocalTime("2026-12-13 20:00");
    for (int ecr : {1, 2}) {
        EcrFigures figures;
        figures.Ecr = ecr;
        figures.Plus.push_back({7, "8001234567890", "MILK", 2, 1.5 * ecr, 225.0 * ecr});
        plu.Registers.push_back(figures);
    }
    Closed(*store, plu);
    EXPECT_EQ(One(*store, "SELECT group_concat(ecr || ':' || qty || ':' || amount, ' ') FROM "
                          "(SELECT * FROM plu ORDER BY ecr)"),
              "1:1500:225 2:3000:450");
    EXPECT_EQ(One(*store, "SELECT kind || ' ' || day || ' ' || week || ' ' || weekday FROM report"),
              "plu 2026-12-13 2026-W50 7");
}

// A closing's rows go in by batches: a register's rows that cross batches,
// and a last batch that is not full, keep every value and their order.
// Weighed PLUs sell fractions of a minor unit; the history keeps each
// amount as the printed closing shows it (1.5 kg at 1.99: 2.98).
TEST_F(HistoryFixture, AnAmountIsRoundedAsThePrintedReportRoundsIt) {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    const double amounts[] = {298.5, 301.5, 1393.5, 12.5, -2.5, 0.4999, 7.5};
    ArchivedReport plu;
    plu.Kind = ReportKind::Plu;
    plu.Time = LocalTime("2026-12-13 20:00");
    EcrFigures figures;
    figures.Ecr = 1;
    figures.AmountDecimals = 2;
    int number = 0;
    for (const double amount : amounts)
        figures.Plus.push_back({++number, "", "W", 1, 1.5, amount});
    plu.Registers.push_back(figures);
    Closed(*store, plu);
    for (int p = 1; p <= number; ++p) {
        const double amount = amounts[p - 1];
        std::string printed = FormatAmount(1, amount, 2);
        const std::string kept =
            One(*store, "SELECT amount FROM plu WHERE plu = " + std::to_string(p));
        printed.erase(std::remove(printed.begin(), printed.end(), '.'), printed.end());
        EXPECT_EQ(std::stoll(kept), std::stoll(printed)) << amount;
    }
}

// A register's PLU table holds thousands of PLUs, a day sells some of them:
// the history keeps the ones the closing sold, as the printed report lists.
TEST_F(HistoryFixture, OnlyThePlusAClosingSoldAreKept) {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    ArchivedReport plu;
    plu.Kind = ReportKind::Plu;
    plu.Time = LocalTime("2026-12-13 20:00");
    EcrFigures figures;
    figures.Ecr = 1;
    for (int p = 1; p <= 3500; ++p)
        figures.Plus.push_back(
            {p, "", "PLU", 1, p == 7 ? 2.0 : 0.0, p == 7 ? 300.0 : (p == 9 ? -50.0 : 0.0)});
    plu.Registers.push_back(figures);
    Closed(*store, plu);
    EXPECT_EQ(One(*store, "SELECT group_concat(plu) FROM (SELECT plu FROM plu ORDER BY plu)"),
              "7,9");
}

TEST_F(HistoryFixture, ManyRowsKeepEveryValueInTheirOrder) {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    ArchivedReport report = Totals("2026-12-13 20:00", {3, 5});
    std::string expected;
    for (auto& figures : report.Registers)
        for (int p = 1; p <= 150; ++p) {
            figures.Plus.push_back({p, std::to_string(4000000 + p), "ART" + std::to_string(p),
                                    1 + p % 16, 0.001 * p, 1.0 * p * figures.Ecr});
            expected += (expected.empty() ? "" : " ") + std::to_string(figures.Ecr) + ":" +
                        std::to_string(p) + ":" + std::to_string(4000000 + p) + ":ART" +
                        std::to_string(p) + ":" + std::to_string(p) + ":" +
                        std::to_string(p * figures.Ecr);
        }
    Closed(*store, report);
    EXPECT_EQ(One(*store,
                  "SELECT group_concat(ecr || ':' || plu || ':' || code || ':' || name || "
                  "':' || qty || ':' || amount, ' ') FROM (SELECT * FROM plu ORDER BY seq)"),
              expected);
    EXPECT_EQ(One(*store, "SELECT count(*) FROM hour"), "48");
    // The next closing reuses the prepared statements with its own values.
    Closed(*store, Totals("2026-12-14 20:00", {5}));
    EXPECT_EQ(One(*store, "SELECT group_concat(ecr || ':' || net, ' ') FROM "
                          "(SELECT * FROM totals ORDER BY seq)"),
              "3:3000 5:5000 5:5000");
}

// An upload reads the rows as SQLite's own columns give them (EachRow), with
// the periods and codes worked out apart: stamps of every form the journal
// may hold, offsets either way or none, the turns of ISO weeks and years,
// codes kept as numbers and as text.
TEST_F(HistoryFixture, AnUploadReadsEveryRowAsSqliteWorksItOut) {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    ArchivedReport plu = Totals("2026-12-31 20:00", {1});
    int p = 0;
    for (const char* code : {"0", "0123", "8001234567890", "ABC", "123456789012345678901"})
        plu.Registers[0].Plus.push_back({++p, code, "N\tAME", 1, 1.5, 2.5 * p});
    Closed(*store, plu);
    static const char* const Stamps[] = {
        "2026-12-13T10:15:02+01:00", "2026-12-31T23:59:59-05:30", "2027-01-01T00:00:00",
        "2020-12-31T12:00:00+14:00", "2021-01-03T08:00:00+00:00", "1970-01-01T00:00:00+00:00",
        "1969-12-31T23:00:00+01:00", "2026-12-13T10:15:02Z",      "2026-12-13T10:15:02.5+01:00",
        "2024-02-29T23:00:00-00:30", "2026-12-28T09:00:00+01:00", "2026-06-15T13:45:00+02:00"};
    std::string journal;
    int line = 0;
    for (const char* stamp : Stamps)
        for (const char* code : {"7", "0", "0123", "ABC"}) {
            ++line;
            journal +=
                std::string(stamp) + (line % 5 == 0 ? " void" : " sale") +
                " register=" + std::to_string(1 + line % 3) +
                (line % 2 ? " qty=1 price=150 amount=150" : " qty=1.5 price=100 amount=150") +
                " record=1 code=" + code + " sold_qty=0 stock_qty=0 sold_amt=0\n";
        }
    folder.Write("articles.journal", journal);
    ASSERT_TRUE(std::holds_alternative<JournalImport>(
        store->ImportJournal(folder.File("articles.journal"), nullptr, 2)));
    ASSERT_FALSE(store->UpdateSums());
    EXPECT_EQ(One(*store, "SELECT count(*) FROM booking"), std::to_string(line));
    for (const auto* tables : {&HistorySchema::Tables(), &HistorySchema::StationSumTables()})
        for (const auto& table : *tables) {
            std::vector<std::vector<std::optional<std::string>>> bySqlite, uploaded;
            ASSERT_FALSE(store->EachRow(table.Name, 0, [&](const auto& row) {
                bySqlite.push_back(row);
                return true;
            }));
            ASSERT_FALSE(store->EachUploadRow(table.Name, 0, INT64_MAX, [&](auto row) {
                auto& copy = uploaded.emplace_back();
                for (const auto& value : row)
                    copy.push_back(value ? std::optional<std::string>(*value) : std::nullopt);
                return true;
            }));
            EXPECT_EQ(uploaded, bySqlite) << table.Name;
        }
    // A range, and a reader that stops, as EachRow.
    std::vector<std::string> seqs;
    const int64_t base = store->IncarnationBases().back();
    ASSERT_FALSE(store->EachUploadRow("booking", base + 3, base + 9, [&](auto row) {
        seqs.emplace_back(*row[0]);
        return seqs.size() < 4;
    }));
    std::vector<std::string> expected;
    for (int64_t seq = base + 4; seq <= base + 7; ++seq)
        expected.push_back(std::to_string(seq));
    EXPECT_EQ(seqs, expected);
}

struct RefusedCase {
    const char* what;
    std::function<void(HistoryFixture&, const std::string&)> make;
    const char* message;
};

class RefusedFile : public HistoryFixture, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedFile, IsNamedWithTheReasonAndLeftAsItWas) {
    GetParam().make(*this, Path());
    const std::string before = folder.Read("history.sqlite");
    for (auto mode : {HistoryStore::Mode::Write, HistoryStore::Mode::Read}) {
        auto opened = HistoryStore::Open(Path(), mode);
        ASSERT_TRUE(std::holds_alternative<FileError>(opened)) << GetParam().what;
        const std::string text = std::get<FileError>(opened).Describe();
        EXPECT_NE(text.find(Path()), std::string::npos) << text;
        EXPECT_NE(text.find(GetParam().message), std::string::npos) << text;
    }
    EXPECT_EQ(folder.Read("history.sqlite"), before);
}

void TextFile(HistoryFixture& f, const std::string&) {
    f.folder.Write("history.sqlite", "date;amount\n2026-12-13;12.50\n");
}

void OtherProgram(HistoryFixture&, const std::string& path) {
    RawSql(path, "CREATE TABLE customers (name TEXT)");
}

void Newer(HistoryFixture& f, const std::string& path) {
    f.OpenStore();
    RawSql(path, "PRAGMA journal_mode=DELETE; PRAGMA user_version=" +
                     std::to_string(HistorySchema::Version + 1));
}

void Damaged(HistoryFixture& f, const std::string& path) {
    {
        auto store = f.OpenStore();
        Closed(*store, f.Totals("2026-12-13 20:00", {1}));
    }
    RawSql(path, "PRAGMA journal_mode=DELETE");
    // The schema page torn: its cell pointers point nowhere.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(100);
    const std::string junk(400, '\x5A');
    file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

const RefusedCase RefusedCases[] = {
    {"Text", TextFile, "not a history file"},
    {"OtherProgram", OtherProgram, "not a history file"},
    {"Newer", Newer, "newer version"},
    {"Damaged", Damaged, "damaged"},
};

std::string RefusedName(const ::testing::TestParamInfo<RefusedCase>& info) {
    return info.param.what;
}

INSTANTIATE_TEST_SUITE_P(History, RefusedFile, ::testing::ValuesIn(RefusedCases), RefusedName);

// A page of a table torn (the file's header and schema sound): the file is
// refused with its reason rather than crashing whoever opens it, and the
// station's own opening moves it aside and begins a new history, which
// keeps the station's identity and takes the report.
void TearTablePage(const std::string& path, const std::string& table) {
    RawSql(path, "PRAGMA journal_mode=DELETE");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* read = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 ("SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM "
                                  "sqlite_master WHERE name = '" +
                                  table + "'")
                                     .c_str(),
                                 -1, &read, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(read), SQLITE_ROW);
    const int64_t page = sqlite3_column_int64(read, 0), size = sqlite3_column_int64(read, 1);
    sqlite3_finalize(read);
    sqlite3_close(db);
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp((page - 1) * size);
    const std::string junk(static_cast<std::size_t>(size), '\x5A');
    file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

TEST_F(HistoryFixture, ADamagedTableIsRefusedOrMovedAsideNeverACrash) {
    std::string identity;
    {
        auto store = OpenStore();
        ASSERT_TRUE(store);
        identity = store->StationId();
        Closed(*store, Totals("2026-12-12 20:00", {1}));
        std::string journal;
        for (int i = 0; i < 3000; ++i)
            journal += "2026-12-1" + std::to_string(i % 3) +
                       "T10:00:00+01:00 sale register=1 "
                       "qty=1 price=100 amount=100 record=1 code=" +
                       std::to_string(i % 40) + " sold_qty=0 stock_qty=0 sold_amt=0\n";
        folder.Write("articles.journal", journal);
        ASSERT_TRUE(std::holds_alternative<JournalImport>(
            store->ImportJournal(folder.File("articles.journal"), nullptr, 2)));
    }
    // Bookings of a day the sums do not hold yet (the station stopped before
    // it summed them), then the bookings' table torn under its sound index.
    RawSql(Path(), "INSERT INTO booking (journal, journal_pos, stamp_text, ecr, void, "
                   "code_number, code_text, name, qty_kept, price_kept, amount, decimals) SELECT "
                   "journal, journal_pos + 1000000, '2026-12-20T10:00:00+01:00', ecr, void, "
                   "code_number, code_text, name, qty_kept, price_kept, amount, decimals FROM "
                   "booking LIMIT 5; INSERT "
                   "INTO day_seq SELECT 'booking', day, min(seq), max(seq) FROM booking WHERE "
                   "journal_pos >= 1000000 GROUP BY day");
    TearTablePage(Path(), "booking");
    auto refused = HistoryStore::Open(Path(), HistoryStore::Mode::Write);
    ASSERT_TRUE(std::holds_alternative<FileError>(refused));
    EXPECT_TRUE(HistoryStore::IsDamage(std::get<FileError>(refused)))
        << std::get<FileError>(refused).Describe();
    const std::string damaged = folder.Read("history.sqlite");

    std::vector<std::string> told;
    HistoryArchive archive(Path(), "shop-1",
                           [&](const std::string& text) { told.push_back(text); });
    auto kept = archive.KeepReport(Totals("2026-12-13 20:00", {1}));
    ASSERT_TRUE(std::holds_alternative<int64_t>(kept)) << std::get<FileError>(kept).Describe();
    ASSERT_EQ(told.size(), 1u);
    const std::size_t at = told[0].find("moved aside to ");
    ASSERT_NE(at, std::string::npos) << told[0];
    const std::string aside = told[0].substr(at + 15, told[0].find(';', at) - at - 15);
    EXPECT_EQ(aside.rfind(Path() + ".damaged-", 0), 0u) << aside;
    std::ifstream moved(aside, std::ios::binary);
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(moved), {}) == damaged);
    auto fresh = OpenStore("another");
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->StationId(), identity);
    EXPECT_EQ(One(*fresh, "SELECT count(*) FROM report"), "1");
}

// A file of the version before UTF-8: its text as the station had it, the
// registers' names in Windows-1252, the bookings' in the code page of the
// article table (here a DOS one, 437, whose 0x81 is u with diaeresis).
TEST_F(HistoryFixture, AnOlderFilesTextBecomesUtf8AndItKeepsItsName) {
    std::string dbf(32, '\0');
    dbf[29] = '\x01'; // the header's language driver: code page 437
    folder.Write("articles.dbf", dbf);
    std::string sql = "PRAGMA journal_mode=WAL; BEGIN;";
    for (int from = 0; from < 2; ++from)
        for (const std::string& statement : HistorySchema::SqliteMigration(from))
            sql += statement + ";";
    sql += "CREATE TABLE station (name TEXT NOT NULL);"
           "INSERT INTO station (name) VALUES ('old-shop');"
           "INSERT INTO report (kind, stamp, day, week, month, year, weekday, text) VALUES "
           "('plu', '2026-12-11T20:00:00+01:00', '2026-12-11', '2026-W50', '2026-12', '2026', 5, "
           "'CAF\xC8');"
           "INSERT INTO report_ecr (report, ecr, name, decimals) VALUES (1, 1, 'ECR1', 2);"
           "INSERT INTO closing (report, ecr, closing) VALUES (1, 1, 1);"
           "INSERT INTO plu (report, ecr, plu, code, name, dept, qty, amount) VALUES "
           "(1, 1, 7, '7', 'CAF\xC8', 1, 1000, 150);"
           "INSERT INTO journal (first_line, path) VALUES ('x', '" +
           folder.File("articles.dbf.journal") +
           "');"
           "INSERT INTO booking (journal, journal_pos, stamp, day, week, month, year, weekday, "
           "hour, ecr, kind, code, name, qty, price, amount, decimals) VALUES (1, 0, "
           "'2026-12-11T10:00:00+01:00', '2026-12-11', '2026-W50', '2026-12', '2026', 5, 10, 1, "
           "'sale', '42', 'M\x81SLI', 1000, 250, 250, 2);"
           "PRAGMA application_id=" +
           std::to_string(HistorySchema::ApplicationId) + "; PRAGMA user_version=2; COMMIT;";
    RawSql(Path(), sql);
    auto store = OpenStore("new-name");
    ASSERT_TRUE(store);
    EXPECT_EQ(store->StationName(), "old-shop");
    EXPECT_EQ(store->StationId(), "old-shop");
    EXPECT_EQ(store->IncarnationBases(), std::vector<int64_t>{0});
    const auto answer = [&](HistoryKind kind, int column) {
        auto table = RunHistoryQuery(*store, Question(kind, "2026-12-11", "2026-12-11"));
        if (auto* error = std::get_if<std::string>(&table)) return "error: " + *error;
        const auto& rows = std::get<HistoryTable>(table).Rows;
        return rows.size() == 1 ? rows[0][column].value_or("NULL") : std::string("rows");
    };
    EXPECT_EQ(answer(HistoryKind::Articles, 4), "M\xC3\xBCSLI");
    EXPECT_EQ(answer(HistoryKind::Plu, 5), "CAF\xC3\x88");
    // The saved report is reprinted byte for byte, not converted.
    EXPECT_EQ(std::get<std::optional<std::string>>(store->ClosingText(1, 1)), "CAF\xC8");
    // What the station keeps from now on is UTF-8 too.
    ArchivedReport report = Totals("2026-12-12 20:00", {2});
    report.Registers[0].Name = "K\xC4SSE";
    Closed(*store, report);
    EXPECT_EQ(One(*store, "SELECT name FROM report_ecr WHERE ecr = 2"), "K\xC3\x84SSE");
}

TEST_F(HistoryFixture, ReadingNeverCreatesAFile) {
    auto opened = HistoryStore::Open(Path(), HistoryStore::Mode::Read);
    ASSERT_TRUE(std::holds_alternative<FileError>(opened));
    EXPECT_NE(std::get<FileError>(opened).Message.find("no history"), std::string::npos);
    EXPECT_FALSE(folder.Exists("history.sqlite"));
}

} // namespace

namespace {

// A disk that fills while a closing is written: the closing is refused with
// a reason, nothing of it stays, and no number is used up.
TEST_F(HistoryFixture, AClosingTheDiskCannotTakeIsRefusedAndLeavesNoTrace) {
    {
        auto store = OpenStore();
        ASSERT_TRUE(store);
        Closed(*store, Totals("2026-12-12 20:00", {1, 2}));
    }
    ArchivedReport big = Totals("2026-12-13 20:00", {1, 2});
    for (EcrFigures& figures : big.Registers)
        for (int plu = 1; plu <= 4000; ++plu)
            figures.Plus.push_back(
                {plu, std::to_string(8000000000000LL + plu), "ARTICLE", 1, 1.0, 100.0});
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto opened = HistoryStore::Open(Path(), HistoryStore::Mode::Write);
        if (!std::holds_alternative<std::unique_ptr<HistoryStore>>(opened)) ::_exit(3);
        // From here on no file of this process may grow past 256 KiB.
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{256 * 1024, 256 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        auto refused = std::get<std::unique_ptr<HistoryStore>>(opened)->ArchiveClosing(big);
        const auto* error = std::get_if<FileError>(&refused);
        ::_exit(error && error->File == Path() && !error->Message.empty() ? 0 : 4);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    auto store = OpenStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(One(*store, "SELECT count(*) FROM plu"), "0");
    EXPECT_EQ(One(*store, "SELECT count(*) FROM report"), "1");
    EXPECT_EQ(Closed(*store, Totals("2026-12-13 21:00", {2})),
              (std::vector<ClosingNumber>{{2, 2}}));
}

} // namespace

namespace {

// A file as the version before the lean bookings made it: its tables by that
// version's statements (whose conversion to UTF-8 has nothing to convert
// here), closings of November and December with their PLUs, the PLU month
// sums of November made before a late closing of November came, and
// bookings with time stamps of each form a journal gives.
void VersionThreeFile(const std::string& path) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_create_function(
        db, "history_utf8", 2, SQLITE_UTF8, nullptr,
        [](sqlite3_context* context, int, sqlite3_value** values) {
            sqlite3_result_value(context, values[1]);
        },
        nullptr, nullptr);
    std::string sql = "PRAGMA journal_mode=WAL; BEGIN;";
    for (int from = 0; from < 3; ++from)
        for (const std::string& statement : HistorySchema::SqliteMigration(from))
            sql += statement + ";";
    sql += "CREATE TABLE station (name TEXT NOT NULL, id TEXT NOT NULL, place TEXT);"
           "INSERT INTO station VALUES ('old-shop', 'old-id', NULL);"
           "CREATE TABLE closing_floor (ecr INTEGER PRIMARY KEY, closing INTEGER NOT NULL);"
           "INSERT INTO incarnation (name, started, reason, base) VALUES ('old-shop', "
           "'2026-11-01 08:00:00', 'a new history file', 0);";
    // Report r on day d: registers 1 and 2, PLU 7 sold by both, PLU r by 1.
    const auto report = [&](int r, const std::string& day) {
        sql += "INSERT INTO report (seq, kind, stamp, day, week, month, year, weekday, text) "
               "VALUES (" +
               std::to_string(r) + ", 'plu', '" + day + "T20:00:00+01:00', '" + day + "', 'w', '" +
               day.substr(0, 7) + "', '2026', 1, 'REPORT " + std::to_string(r) + "\r\n\x01');";
        for (int ecr = 1; ecr <= 2; ++ecr)
            sql += "INSERT INTO report_ecr (report, ecr, name, decimals) VALUES (" +
                   std::to_string(r) + ", " + std::to_string(ecr) +
                   ", 'ECR', 2);"
                   "INSERT INTO plu (report, ecr, plu, code, name, dept, qty, amount) VALUES (" +
                   std::to_string(r) + ", " + std::to_string(ecr) + ", 7, '0007', 'SEVEN', 1, " +
                   std::to_string(1000 * ecr) + ", " + std::to_string(150 * ecr * r) + ");";
        sql += "INSERT INTO plu (report, ecr, plu, code, name, dept, qty, amount) VALUES (" +
               std::to_string(r) + ", 1, " + std::to_string(100 + r) + ", '" +
               std::to_string(100 + r) + "', 'ITEM', 1, 2500, 999);";
    };
    report(1, "2026-11-10");
    report(2, "2026-11-20");
    report(3, "2026-12-05");
    sql += "INSERT INTO closing (report, ecr, closing) VALUES (1, 1, 1), (1, 2, 1), (2, 1, 2);"
           // The month sums of November, of the closings so far.
           "INSERT INTO plu_month (month, year, plu, code, name, qty, amount, decimals) "
           "SELECT r.month, r.year, p.plu, max(p.code), max(p.name), sum(p.qty), sum(p.amount), "
           "2 FROM closing c JOIN report r ON r.seq = c.report JOIN plu p ON p.report = c.report "
           "AND p.ecr = c.ecr GROUP BY r.month, p.plu;"
           "INSERT INTO sum_mark (level, upto, cut) VALUES ('plu', 3, '2026-12');"
           // Register 2's zero of November 20th, numbered late; and December's.
           "INSERT INTO closing (report, ecr, closing) VALUES (2, 2, 2), (3, 1, 3), (3, 2, 3);"
           "INSERT INTO journal (first_line, path) VALUES ('x', 'articles.journal');";
    const char* stamps[] = {"2026-11-10T09:05:07+01:00", "2026-12-31T23:59:59-05:30",
                            "2026-11-11T10:00:00",       "2026-11-12T10:00",
                            "2026-11-13T10:00:00Z",      "2026-11-14T10:00:00.250+01:00",
                            "2026-11-15T10:00:00-00:00", "1969-12-31T23:00:00+01:00"};
    int position = 0;
    for (const char* stamp : stamps) {
        const auto keys = *PeriodKeysOf(stamp);
        sql += "INSERT INTO booking (journal, journal_pos, stamp, day, week, month, year, weekday, "
               "hour, ecr, kind, code, name, qty, price, amount, decimals) VALUES (1, " +
               std::to_string(position) + ", '" + stamp + "', '" + keys.Day + "', '" + keys.Week +
               "', '" + keys.Month + "', '" + keys.Year + "', " + std::to_string(keys.Weekday) +
               ", " + std::to_string(keys.Hour) + ", 1, '" + (position % 3 ? "sale" : "void") +
               "', '" + (position % 200 ? "42" : "0042") + "', 'ANSWER', " +
               (position % 300 ? "1000, 250, 250" : "2500, 250, 625") + ", 2);";
        position += 100;
    }
    sql += "PRAGMA application_id=" + std::to_string(HistorySchema::ApplicationId) +
           "; PRAGMA user_version=3; COMMIT;";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Every row as it was read, by seq, with the columns of the version before.
std::string Rows(HistoryStore& store, const std::string& table, const std::string& columns) {
    auto rows = store.Run("SELECT seq, " + columns + " FROM " + table + " ORDER BY seq", {});
    if (auto* error = std::get_if<std::string>(&rows)) return "error: " + *error;
    std::string text;
    for (const auto& row : std::get<ResultRows>(rows)) {
        for (const auto& value : row)
            text += value.value_or("NULL") + "|";
        text += "\n";
    }
    return text;
}

TEST_F(HistoryFixture, AVersionThreeFileKeepsEveryRowAndAnswerThroughTheLeanerBookings) {
    VersionThreeFile(Path());
    const std::string bookingColumns = "journal, journal_pos, stamp, day, week, month, year, "
                                       "weekday, hour, ecr, kind, code, name, qty, price, "
                                       "amount, decimals";
    std::string bookings, reports, plus;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
        const auto dump = [&](const std::string& sql) {
            std::string text;
            sqlite3_exec(
                db, sql.c_str(),
                [](void* out, int count, char** values, char**) {
                    for (int i = 0; i < count; ++i)
                        *static_cast<std::string*>(out) +=
                            std::string(values[i] ? values[i] : "NULL") + "|";
                    *static_cast<std::string*>(out) += "\n";
                    return 0;
                },
                &text, nullptr);
            return text;
        };
        bookings = dump("SELECT seq, " + bookingColumns + " FROM booking ORDER BY seq");
        reports = dump("SELECT seq, hex(text) FROM report ORDER BY seq");
        plus = dump("SELECT p.plu, sum(p.qty), sum(p.amount) FROM closing c JOIN plu p ON "
                    "p.report = c.report AND p.ecr = c.ecr GROUP BY p.plu ORDER BY p.plu");
        sqlite3_close(db);
    }
    ASSERT_FALSE(bookings.empty());
    auto store = OpenStore();
    ASSERT_TRUE(store);
    EXPECT_EQ(One(*store, "PRAGMA user_version"), std::to_string(HistorySchema::Version));
    // Each booking reads as it was written, its time stamp byte for byte.
    EXPECT_EQ(Rows(*store, "booking", bookingColumns), bookings);
    EXPECT_EQ(Rows(*store, "report", "hex(text)"), reports);
    for (int ecr = 1; ecr <= 2; ++ecr)
        EXPECT_EQ(std::get<std::optional<std::string>>(store->ClosingText(ecr, 1)),
                  "REPORT 1\r\n\x01");
    // The PLUs of the closings, from the month sums and plu_day, are the
    // closings' own, before and after the month sums are brought up to date.
    const auto answered = [&] {
        auto answer =
            RunHistoryQuery(*store, Question(HistoryKind::Plu, "2026-11-01", "2026-12-31"));
        if (auto* error = std::get_if<std::string>(&answer)) return "error: " + *error;
        std::string text;
        for (const auto& row : std::get<HistoryTable>(answer).Rows)
            text += *row[3] + "|" + *row[6] + "|" + *row[7] + "|\n";
        return text;
    };
    std::string expected;
    {
        auto rows = store->Run("SELECT p.plu, sum(p.qty), sum(p.amount) FROM closing c JOIN plu p "
                               "ON p.report = c.report AND p.ecr = c.ecr GROUP BY p.plu ORDER BY "
                               "p.plu",
                               {});
        for (const auto& row : std::get<ResultRows>(rows))
            expected += *row[0] + "|" + MinorUnitsText(*row[1], 3) + "|" +
                        MinorUnitsText(*row[2], 2) + "|\n";
    }
    EXPECT_NE(plus, "");
    EXPECT_EQ(answered(), expected);
    EXPECT_EQ(One(*store, "SELECT count(*) FROM sum_mark WHERE level = 'plu_day'"), "1");
    ASSERT_FALSE(store->UpdateSums());
    EXPECT_EQ(answered(), expected);
    // A closing archived now is in the PLUs at once.
    ArchivedReport more = Totals("2026-12-20 20:00", {1});
    more.Registers[0].Plus.push_back({7, "0007", "SEVEN", 1, 2.0, 3.5});
    Closed(*store, more);
    ASSERT_FALSE(store->UpdateSums());
    const std::string after = answered();
    EXPECT_NE(after.find("7|11.000|27.04|"), std::string::npos) << after;
}

} // namespace
