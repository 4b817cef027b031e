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

struct PowerCase {
    unsigned seed;
    int pausePercent; // bookings followed by a pause of more than a second
    int steps;
};

constexpr int Rounds = 200;

class PowerLoss : public ArticleFixture, public ::testing::WithParamInterface<PowerCase> {};

TEST_P(PowerLoss, EveryAnsweredBookingIsInTheTableOnce) {
    const PowerCase& c = GetParam();
    std::mt19937 random(c.seed);
    WriteTable(Shop());
    const std::map<std::string, std::string> initial = {{"articles.dbf", FileBytes()},
                                                        {"articles.dbf.journal", ""}};
    RecordingDisk disk;
    std::vector<Step> steps;
    State start;
    {
        auto opened = ArticleTable::Open(TablePath(), {"", [this] { return now; }, &disk});
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ArticleTable>>(opened));
        auto table = std::get<std::unique_ptr<ArticleTable>>(std::move(opened));
        start = StateOf(*table);
        Clock at{};
        const double quantities[] = {1, 2, 0.5, 1.25, 3};
        for (int n = 0; n < c.steps; ++n) {
            Step step;
            step.from = disk.Events.size();
            const auto record = static_cast<uint32_t>(random() % table->RecordCount());
            const unsigned what = random() % 20;
            if (what == 0) {
                // The operator counts the stock of a row: an edit of its figures.
                RowEdit edit(record);
                edit.Set(StockQtyField, static_cast<double>(random() % 50));
                ASSERT_EQ(table->Post(edit), std::nullopt);
            } else if (what == 1) {
                // A code the table does not know, added by a look-up.
                ASSERT_TRUE(std::holds_alternative<uint32_t>(
                    table->InsertArticle(std::to_string(5000 + n))));
            } else if (what < 4) {
                ASSERT_TRUE(std::holds_alternative<SaleBooking>(
                    table->ReverseSale(record, quantities[random() % 5], 2)));
            } else {
                ASSERT_TRUE(std::holds_alternative<SaleBooking>(
                    table->BookSale(record, quantities[random() % 5], 1)));
            }
            step.to = disk.Events.size();
            for (std::size_t event = step.from; event < step.to; ++event)
                if (disk.Events[event].What == Kind::Sync &&
                    disk.Events[event].File == "articles.dbf.journal") {
                    step.held = event + 1;
                    break;
                }
            step.after = StateOf(*table);
            steps.push_back(std::move(step));
            // The station's loop turns once after every call.
            at += static_cast<int>(random() % 100) < c.pausePercent ? 1500ms : 150ms;
            const std::size_t from = disk.Events.size();
            table->FlushIfQuiet(at);
            steps.push_back({from, disk.Events.size(), std::nullopt, steps.back().after});
        }
        steps.push_back({disk.Events.size(), 0, std::nullopt, steps.back().after});
    }
    steps.back().to = disk.Events.size();
    const std::vector<RecordingDisk::Event> events = disk.Events;
    ASSERT_GT(events.size(), 0u);

    TempFolder cutFolder;
    int checked = 0, inside = 0, underWay = 0;
    for (int round = 0; round < Rounds; ++round) {
        const std::size_t cut = random() % (events.size() + 1);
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
            ArticleTable::Open(cutFolder.File("articles.dbf"), {"", [this] { return now; }});
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ArticleTable>>(opened))
            << "cut " << cut << ": " << std::get<FileError>(opened).Describe();
        auto table = std::get<std::unique_ptr<ArticleTable>>(std::move(opened));
        for (const std::string& notice : table->TakeNotices())
            EXPECT_NE(notice.find("was repaired from the sales journal"), std::string::npos)
                << "cut " << cut << ": " << notice;
        const State found = StateOf(*table);
        EXPECT_TRUE(found == was || found == maybe)
            << "seed " << c.seed << ", cut " << cut << " of " << events.size() << " after "
            << answered << " calls\n found " << Shown(found) << "\n answered " << Shown(was)
            << "\n or with the one under way " << Shown(maybe);
        inside += begun;
        underWay += found != answeredState;
        ++checked;
    }
    EXPECT_EQ(checked, Rounds);
    std::printf("seed %u: %zu writes and syncs; %d of %d cuts fell inside a call, %d of them found "
                "its change\n",
                c.seed, events.size(), inside, Rounds, underWay);
}

const PowerCase PowerCases[] = {
    {1, 0, 300}, // a rush: rows synced every 64 bookings only
    {2, 10, 200}, {3, 30, 200},
    {4, 60, 120}, {5, 100, 60}, // a booking now and then, each synced in the pause after it
    {6, 5, 400},
};

INSTANTIATE_TEST_SUITE_P(Seeds, PowerLoss, ::testing::ValuesIn(PowerCases));

} // namespace
