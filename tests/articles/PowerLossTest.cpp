// A power cut at any point of a day's bookings: the disk keeps what was
// synced before it and any part of what was not. Every booking answered
// before the cut is in the table once it opens again, and none begun after
// it. The one booking under way at the cut (its journal line written, the
// call not yet returned) may be there or not.
#include "ArticleFixture.h"
#include "RecordingDisk.h"

#include <map>
#include <optional>
#include <random>

namespace {

using Kind = RecordingDisk::Kind;
using Clock = ArticleTable::TimePoint;
using State = std::vector<RowFigures>;
using namespace std::chrono_literals;

std::vector<Article> Shop() {
    return {{.code = "1001", .name = "MILK", .price = "150"},
            {.code = "1002", .name = "BREAD", .price = "333"},
            {.code = "1003", .name = "EGGS", .price = "275"},
            {.code = "1004", .name = "SALT", .price = "80"},
            {.code = "1005", .name = "TEA", .price = "420"},
            {.code = "1006", .name = "RICE", .price = "199"}};
}

State StateOf(const ArticleTable& table) {
    State state;
    for (uint32_t record = 0; record < table.RecordCount(); ++record)
        state.push_back(table.Figures(record));
    return state;
}

std::string Shown(const State& state) {
    std::string text;
    for (const RowFigures& row : state)
        text += row.SoldQty + "/" + row.StockQty + "/" + row.SoldAmt + " ";
    return text;
}

// One call on the table: the writes it made (events from..to) and the
// figures once it returned. A booking holds from the sync of its journal
// line on (event `held` done), before the call returns.
struct Step {
    std::size_t from = 0, to = 0;
    std::optional<std::size_t> held;
    State after;
};

void Put(std::string& file, uint64_t offset, std::string_view bytes) {
    if (file.size() < offset + bytes.size()) file.resize(offset + bytes.size(), '\0');
    file.replace(offset, bytes.size(), bytes);
}

void Apply(std::string& file, const RecordingDisk::Event& event) {
    if (event.What == Kind::Write)
        Put(file, event.Offset, event.Bytes);
    else if (event.What == Kind::Truncate)
        file.resize(event.Offset);
}

// The files as the disk holds them after a cut before event `cut`: each
// file as of its last sync, then each later write of it dropped, kept or
// kept in part, and each later truncation done or not.
std::map<std::string, std::string> AfterCut(const std::vector<RecordingDisk::Event>& events,
                                            std::size_t cut,
                                            std::map<std::string, std::string> files,
                                            std::mt19937& random) {
    std::map<std::string, std::vector<const RecordingDisk::Event*>> unsynced;
    for (std::size_t n = 0; n < cut; ++n) {
        const RecordingDisk::Event& event = events[n];
        if (event.What != Kind::Sync) {
            unsynced[event.File].push_back(&event);
            continue;
        }
        for (const RecordingDisk::Event* write : unsynced[event.File])
            Apply(files[event.File], *write);
        unsynced[event.File].clear();
    }
    for (auto& [file, writes] : unsynced)
        for (const RecordingDisk::Event* write : writes) {
            const unsigned fate = random() % 3;
            if (fate == 0) continue;
            if (fate == 1 || write->What != Kind::Write) {
                Apply(files[file], *write);
                continue;
            }
            const std::size_t kept = random() % write->Bytes.size();
            Put(files[file], write->Offset, std::string_view(write->Bytes).substr(0, kept));
        }
    return files;
}

constexpr int Rounds = 200;
const std::string TableName = "articles.dbf";
const std::string JournalName = "articles.dbf.journal";

// Calls on tables that record their writes, each call a step, and power
// cuts at random points of the writes recorded.
class PowerCut : public ArticleFixture {
  protected:
    std::unique_ptr<ArticleTable> OpenStep(const std::string& path) {
        const std::size_t from = disk.Events.size();
        auto opened = ArticleTable::Open(path, {"", [this] { return now; }, &disk});
        if (auto* error = std::get_if<FileError>(&opened)) {
            ADD_FAILURE() << "open failed: " << error->Describe();
            return nullptr;
        }
        auto table = std::get<std::unique_ptr<ArticleTable>>(std::move(opened));
        if (steps.empty()) start = StateOf(*table);
        steps.push_back({from, disk.Events.size(), std::nullopt, StateOf(*table)});
        return table;
    }
    void CloseStep(std::unique_ptr<ArticleTable>& table) {
        const std::size_t from = disk.Events.size();
        table.reset();
        steps.push_back({from, disk.Events.size(), std::nullopt, steps.back().after});
    }
    // The table's files as a kill leaves them, in another folder; what the
    // killed station did on its way out is not followed.
    void KillStep(std::unique_ptr<ArticleTable>& table, const TempFolder& into) {
        into.Write(TableName, FileBytes());
        into.Write(JournalName, JournalText());
        disk.Recording = false;
        table.reset();
        disk.Recording = true;
    }

    // Bookings, voids, a stock count now and then, a code added now and
    // then; the station's loop turns after each.
    void Calls(ArticleTable& table, int count, int pausePercent) {
        const double quantities[] = {1, 2, 0.5, 1.25, 3};
        for (int n = 0; n < count; ++n) {
            Step step;
            step.from = disk.Events.size();
            const auto record = static_cast<uint32_t>(random() % table.RecordCount());
            const unsigned what = random() % 20;
            if (what == 0) {
                RowEdit edit(record);
                edit.Set(StockQtyField, static_cast<double>(random() % 50));
                ASSERT_EQ(table.Post(edit), std::nullopt);
            } else if (what == 1) {
                ASSERT_TRUE(std::holds_alternative<uint32_t>(
                    table.InsertArticle(std::to_string(5000 + steps.size()))));
            } else if (what < 4) {
                ASSERT_TRUE(std::holds_alternative<SaleBooking>(
                    table.ReverseSale(record, quantities[random() % 5], 2)));
            } else {
                ASSERT_TRUE(std::holds_alternative<SaleBooking>(
                    table.BookSale(record, quantities[random() % 5], 1)));
            }
            step.to = disk.Events.size();
            for (std::size_t event = step.from; event < step.to; ++event)
                if (disk.Events[event].What == Kind::Sync &&
                    disk.Events[event].File == JournalName) {
                    step.held = event + 1;
                    break;
                }
            step.after = StateOf(table);
            steps.push_back(std::move(step));
            at += static_cast<int>(random() % 100) < pausePercent ? 1500ms : 150ms;
            const std::size_t from = disk.Events.size();
            table.FlushIfQuiet(at);
            steps.push_back({from, disk.Events.size(), std::nullopt, steps.back().after});
        }
    }

    // Cuts at random points from event `first` on, each opened as the next
    // start would open it.
    void Cut(std::size_t first, const std::map<std::string, std::string>& initial,
             const std::string& label) {
        const std::vector<RecordingDisk::Event> events = disk.Events;
        ASSERT_GT(events.size(), first);
        TempFolder cutFolder;
        int inside = 0, underWay = 0;
        for (int round = 0; round < Rounds; ++round) {
            const std::size_t cut = first + random() % (events.size() - first + 1);
            // The steps that returned before the cut, and the one under way.
            std::size_t answered = 0;
            while (answered < steps.size() && steps[answered].to <= cut)
                ++answered;
            const State& answeredState = answered == 0 ? start : steps[answered - 1].after;
            const bool begun = answered < steps.size() && steps[answered].from < cut;
            const bool held = begun && steps[answered].held && *steps[answered].held <= cut;
            // A call whose journal line is on disk holds, answered or not.
            const State& was = held ? steps[answered].after : answeredState;
            const State& maybe = begun ? steps[answered].after : was;
            for (const auto& [name, bytes] : AfterCut(events, cut, initial, random))
                cutFolder.Write(name, bytes);
            auto opened =
                ArticleTable::Open(cutFolder.File(TableName), {"", [this] { return now; }});
            ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ArticleTable>>(opened))
                << "cut " << cut << ": " << std::get<FileError>(opened).Describe();
            auto table = std::get<std::unique_ptr<ArticleTable>>(std::move(opened));
            for (const std::string& notice : table->TakeNotices())
                EXPECT_NE(notice.find("was repaired from the sales journal"), std::string::npos)
                    << "cut " << cut << ": " << notice;
            const State found = StateOf(*table);
            EXPECT_TRUE(found == was || found == maybe)
                << label << ", cut " << cut << " of " << events.size() << " after " << answered
                << " calls\n found " << Shown(found) << "\n answered " << Shown(was)
                << "\n or with the one under way " << Shown(maybe);
            inside += begun;
            underWay += found != answeredState;
        }
        std::printf("%s: %zu writes and syncs; %d of %d cuts fell inside a call, %d of them "
                    "found its change\n",
                    label.c_str(), events.size() - first, inside, Rounds, underWay);
    }

    RecordingDisk disk;
    std::vector<Step> steps;
    State start;
    std::mt19937 random;
    Clock at{};
};

struct PowerCase {
    unsigned seed;
    int pausePercent; // calls followed by a pause of more than a second
    int calls;
};

class PowerLoss : public PowerCut, public ::testing::WithParamInterface<PowerCase> {};

TEST_P(PowerLoss, EveryAnsweredBookingIsInTheTableOnce) {
    const PowerCase& c = GetParam();
    random.seed(c.seed);
    WriteTable(Shop());
    const std::map<std::string, std::string> initial = {{TableName, FileBytes()},
                                                        {JournalName, ""}};
    auto table = OpenStep(TablePath());
    ASSERT_TRUE(table);
    Calls(*table, c.calls, c.pausePercent);
    CloseStep(table);
    Cut(0, initial, "seed " + std::to_string(c.seed));
}

const PowerCase PowerCases[] = {
    {1, 0, 300}, // a rush: rows synced every 64 bookings only
    {2, 10, 200}, {3, 30, 200},
    {4, 60, 120}, {5, 100, 60}, // a booking now and then, each synced in the pause after it
    {6, 5, 400},
};

INSTANTIATE_TEST_SUITE_P(Seeds, PowerLoss, ::testing::ValuesIn(PowerCases));

// A station killed in a rush (rows in the cache, not on disk) and started
// again: the rows the journal names are synced before anything says the
// table holds them, even when nothing more is booked before the close.
struct RestartCase {
    unsigned seed;
    int callsAfter;
};

class PowerLossAfterKill : public PowerCut, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(PowerLossAfterKill, KeepsWhatTheKilledStationBooked) {
    const RestartCase& c = GetParam();
    random.seed(c.seed);
    WriteTable(Shop());
    const std::map<std::string, std::string> initial = {{TableName, FileBytes()},
                                                        {JournalName, ""}};
    TempFolder restarted;
    {
        auto table = OpenStep(TablePath());
        ASSERT_TRUE(table);
        Calls(*table, 40, 0);
        ASSERT_GT(table->Unflushed(), 0u);
        KillStep(table, restarted);
    }
    const std::size_t restart = disk.Events.size();
    auto table = OpenStep(restarted.File(TableName));
    ASSERT_TRUE(table);
    Calls(*table, c.callsAfter, 50);
    CloseStep(table);
    Cut(restart, initial, "restart seed " + std::to_string(c.seed));
}

const RestartCase RestartCases[] = {{21, 0}, {22, 0}, {23, 3}, {24, 10}};

INSTANTIATE_TEST_SUITE_P(Seeds, PowerLossAfterKill, ::testing::ValuesIn(RestartCases));

} // namespace
