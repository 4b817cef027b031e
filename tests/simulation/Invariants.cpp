/*
 * Judges the simulated shop at the end of each step against what the oracle recorded, reporting
 * every break as a Violation through the oracle. Check first rereads both article tables, and
 * their journals, whenever the station may have written them. Bookings, the unloaded table and
 * chains are judged only when the shop is settled. Queued file problems are then reported,
 * followed by zero claims, closings (only when final and settled), liveness and job marks.
 * Per-department and per-chain offsets hold the gap accepted at the last resync or report. Only a
 * new disagreement is reported, after which it becomes the baseline, so each fault is told once.
 */
#include "Invariants.h"

#include "history/HistoryStore.h"

#include "Oracle.h"
#include "Shop.h"
#include "TableOnDisk.h"
#include "World.h"

#include "engine/ReaderPhase.h"
#include "engine/programming/ProgrammingJob.h"

#include <cmath>
#include <sstream>

namespace vemo::simulation {
namespace {

// Formats with the stream's default six significant digits: 3.0 prints "3", 2.5 prints "2.5".
std::string Number(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

} // namespace

void Invariants::Check(bool final) {
    // Runs whether or not the shop is settled, so a broken table file is reported at any step.
    RefreshTables();
    const bool settled = Settled();
    if (settled) {
        // The money first: a table whose figures disagree with the
        // registers says more than one whose journal disagrees with it.
        CheckBookings();
        CheckOtherTable();
        CheckChains();
    }
    for (Violation& problem : fileProblems_)
        oracle_.Report(std::move(problem));
    fileProblems_.clear();
    // Only at the end does failing to settle count as a fault; midway the money checks simply
    // wait.
    if (!settled && final) {
        oracle_.Report({"liveness", "the shop did not settle once left alone: " + Unsettled()});
    }
    CheckClaims(final);
    // Closings are counted only at the end: a zero still in flight has no closing yet.
    if (final && settled) CheckClosings();
    CheckLiveness(final);
    CheckJobMarks();
}

void Invariants::CheckClosings() {
    World& world = oracle_.world();
    // Opens the sales history read-only when it was used, and requires every closing from 1 to the
    // highest for each register. It then compares the zeroes the oracle saw each register carry
    // out with its highest closing number. For example, 3 zeroes against a highest closing of 2 is
    // reported. An unused archive leaves highest empty, so any zero carried out is reported.
    if (world.archive() == nullptr) return;
    const auto& carried = oracle_.ZeroesCarried();
    std::map<int, int64_t> highest;
    if (world.archive()->Used()) {
        auto opened = HistoryStore::Open(world.archive()->Path(), HistoryStore::Mode::Read);
        if (auto* error = std::get_if<FileError>(&opened)) {
            oracle_.Report({"closings", "the sales history cannot be read: " + error->Describe()});
            return;
        }
        HistoryStore& store = *std::get<std::unique_ptr<HistoryStore>>(opened);
        auto numbers = store.HighestClosings();
        if (auto* error = std::get_if<FileError>(&numbers)) {
            oracle_.Report(
                {"closings", "the sales history's closings cannot be read: " + error->Describe()});
            return;
        }
        highest = std::get<std::map<int, int64_t>>(numbers);
        for (const auto& [ecr, last] : highest)
            for (int64_t closing = 1; closing <= last; ++closing) {
                auto text = store.ClosingText(ecr, closing);
                const auto* found = std::get_if<std::optional<std::string>>(&text);
                // A read error and an absent closing both count as a gap.
                if (found == nullptr || !*found)
                    oracle_.Report({"closings",
                                    "register " + std::to_string(ecr) + " has closings up to " +
                                        std::to_string(last) + " but no closing " +
                                        std::to_string(closing),
                                    0, "register " + std::to_string(ecr)});
            }
    }
    for (int ecr = 1; ecr <= world.Registers(); ++ecr) {
        // The oracle keeps a set of Zeroize indexes per register, so this counts distinct Zeroizes
        // that register carried out.
        const auto zeroes = carried.count(ecr) != 0 ? carried.at(ecr).size() : 0;
        const int64_t closings = highest.count(ecr) != 0 ? highest.at(ecr) : 0;
        if (static_cast<int64_t>(zeroes) != closings)
            oracle_.Report({"closings",
                            "register " + std::to_string(ecr) + " carried out " +
                                std::to_string(zeroes) + " zeroes and has " +
                                std::to_string(closings) + " closings in the sales history",
                            0, "register " + std::to_string(ecr)});
    }
}

std::string Invariants::Unsettled() const {
    World& world = oracle_.world();
    // Tests the same conditions as Settled in the same order and returns the first one that holds.
    // The "?" fallback means only that none held.
    for (int ecr = 1; ecr <= world.Registers(); ++ecr) {
        const SaleContext& sale = world.station().Context(ecr).sale;
        const std::string who = "register " + std::to_string(ecr);
        if (sale.salePending) return "a sale of " + who + " is still to be booked";
        if (sale.chainNext) return "a linked article of " + who + " is still to be sold";
        if (!sale.heldKeys.empty()) return "keys of " + who + " are still held";
        if (!sale.unconfirmed.empty())
            return "a booking of " + who + " is still to be confirmed or taken back";
        const SimRegister& r = world.Register(ecr);
        if (r.On() && !r.Settled()) return who + " is still in the middle of an exchange";
        if (r.On() && !world.link().Quiet(ecr))
            return "the link still holds bytes for or from " + who;
    }
    return "?";
}

bool Invariants::Settled() const {
    World& world = oracle_.world();
    for (int ecr = 1; ecr <= world.Registers(); ++ecr) {
        const SaleContext& sale = world.station().Context(ecr).sale;
        // A booking the register has not yet shown it took may still be
        // taken back: the money is judged once it is settled either way.
        if (sale.salePending || sale.chainNext || !sale.heldKeys.empty() ||
            !sale.unconfirmed.empty())
            return false;
        const SimRegister& r = world.Register(ecr);
        // A switched-off register is not waited for; only one that is on must be idle with a quiet
        // link.
        if (r.On() && (!r.Settled() || !world.link().Quiet(ecr))) return false;
    }
    return true;
}

// What a register has taken of the article on a department: its department's
// amount (with what zero commands took off it) over the article's price.
int64_t Invariants::TakenAmount(int ecr, int department) const {
    // Adds back what zero commands cleared, so a zero does not read as a refund, and subtracts the
    // amount at the start. For example, start 500, cleared 700, now 200 gives 400.
    const SimRegister& r = oracle_.world().Register(ecr);
    return r.Memory().departments[static_cast<std::size_t>(department - 1)].soldAmount +
           r.ZeroedAmount(static_cast<std::size_t>(department - 1)) -
           oracle_.InitialAmount(ecr, department);
}

int64_t Invariants::Taken(int ecr, int department, bool* whole) const {
    const int64_t amount = TakenAmount(ecr, department);
    const int64_t price = Shop::ByDepartment(department)->price;
    // whole is only ever set false, so callers start it true. At price 150, amount 450 gives 3;
    // amount 400 gives 2 and marks it not whole.
    if (amount % price != 0) *whole = false;
    return amount / price;
}

void Invariants::CheckBookings() {
    World& world = oracle_.world();
    // Folds the open table number, its revision and every department amount into one value. When
    // it matches the last one and no resync is pending, nothing could have moved and the whole
    // check is skipped.
    uint64_t signature = static_cast<uint64_t>(world.OpenTable());
    if (const ArticleTable* table = world.station().Articles())
        signature = signature * 1000003 + table->Revision();
    for (int ecr = 1; ecr <= world.Registers(); ++ecr)
        for (const auto& dept : world.Register(ecr).Memory().departments)
            signature = signature * 31 + static_cast<uint64_t>(dept.soldAmount);
    // Resyncs are counted before the early return, so a resync is counted even when nothing else
    // changed.
    if (oracle_.bookingResync) {
        ++resyncs_;
        ++bookingResyncs_;
    } else if (!oracle_.resyncDepartments.empty()) {
        ++resyncs_;
    }
    if (signature == lastSignature_ && !oracle_.bookingResync && oracle_.resyncDepartments.empty())
        return;
    lastSignature_ = signature;

    for (const ShopArticle& article : Shop::Articles()) {
        int64_t taken = 0;
        // Indexed by register number 1 to 8; index 0 stays unused.
        int64_t perRegister[9] = {};
        for (int ecr = 1; ecr <= world.Registers(); ++ecr) {
            bool whole = true;
            perRegister[ecr] = Taken(ecr, article.department, &whole);
            if (!whole)
                oracle_.Report({"bookings",
                                "register " + std::to_string(ecr) + " took " + article.name +
                                    " at another price",
                                0, article.name});
            taken += perRegister[ecr];
        }
        double booked = 0, bookedAmount = 0, bookedStock = 0;
        double perTable[3] = {};
        int64_t takenAmount = 0;
        for (int ecr = 1; ecr <= world.Registers(); ++ecr)
            takenAmount += TakenAmount(ecr, article.department);
        for (int t = 1; t <= 2; ++t) {
            const TableOnDisk& table = tables_[static_cast<std::size_t>(t - 1)];
            const auto row = table.rows.find(article.code);
            if (row == table.rows.end()) continue;
            // A row absent at the start counts from zero sold.
            perTable[t] = row->second.soldQty - oracle_.InitialSold(t, article.code);
            booked += perTable[t];
            // Amount and stock are compared only for rows that existed at the start.
            if (const TableOnDisk::Row* initial = oracle_.InitialRow(t, article.code)) {
                bookedAmount += row->second.soldAmt - initial->soldAmt;
                bookedStock += row->second.stockQty - initial->stockQty;
            }
        }
        // The money: what the tables booked as sold, against what the
        // registers' departments took (each article is its department's, at
        // the price the registers and the tables share); and the stock goes
        // down by what is booked as sold.
        const double amountGap = bookedAmount - static_cast<double>(takenAmount);
        // Stock falls by what is sold, so the sum is zero when they agree: 3 sold with stock moved
        // by -3 gives 0.
        const double stockGap = bookedStock + booked;
        // operator[] creates a zero offset on first use, so before any resync the gap itself must
        // be zero.
        double& amountOffset = amountOffset_[article.department];
        double& stockOffset = stockOffset_[article.department];
        const bool resync =
            oracle_.bookingResync || oracle_.resyncDepartments.count(article.department) != 0;
        // On a resync the current gap becomes the accepted baseline and nothing is reported.
        if (resync) {
            amountOffset = amountGap;
            stockOffset = stockGap;
        } else {
            // Amounts are whole minor units held in doubles, so a gap of more than half a unit is
            // a real difference.
            if (std::fabs(amountGap - amountOffset) > 0.5) {
                oracle_.Report(
                    {"bookings",
                     article.name + ": the tables booked a SOLD_AMT of " + Number(bookedAmount) +
                         ", the registers took " + std::to_string(takenAmount) + " (" +
                         Number(static_cast<double>(takenAmount) + amountOffset) + " expected)",
                     0, article.name});
                // Adopting the new gap reports this disagreement once rather than at every later
                // step.
                amountOffset = amountGap;
            }
            if (std::fabs(stockGap - stockOffset) > 1e-6) {
                oracle_.Report({"bookings",
                                article.name + ": STOCK_QTY moved by " + Number(bookedStock) +
                                    " for " + Number(booked) + " booked as sold",
                                0, article.name});
                stockOffset = stockGap;
            }
        }
        // Quantities sold: table rows against the department amounts divided by price.
        const double difference = booked - static_cast<double>(taken);
        double& offset = bookingOffset_[article.department];
        if (resync) {
            offset = difference;
        } else if (std::fabs(difference - offset) > 1e-6) {
            std::string detail =
                article.name + ": the registers took " + std::to_string(taken) + " (";
            for (int ecr = 1; ecr <= world.Registers(); ++ecr)
                if (perRegister[ecr] != 0)
                    detail += " register " + std::to_string(ecr) + ": " +
                              std::to_string(perRegister[ecr]);
            detail += " ), the article tables booked " + Number(booked) + " (";
            for (int t = 1; t <= 2; ++t)
                if (perTable[t] != 0)
                    detail += " table " + std::to_string(t) + ": " + Number(perTable[t]);
            detail += " ), " + Number(static_cast<double>(taken) + offset) + " expected";
            oracle_.Report({"bookings", detail, 0, article.name});
            offset = difference; // once is enough
        }
    }
    // Cleared only after every article has seen the flags, since each article reads them.
    oracle_.bookingResync = false;
    oracle_.resyncDepartments.clear();
}

// Bookings go to the table the operator loaded: once a change of table has
// settled (a sale answered from the table that goes is booked on it as it
// closes), the other one stays as it is.
void Invariants::CheckOtherTable() {
    World& world = oracle_.world();
    // With no table loaded (0) there is nothing to freeze, so the function returns after this
    // line.
    const int other = world.OpenTable() == 1 ? 2 : 1;
    if (world.OpenTable() == 0) return;
    const TableOnDisk& table = tables_[static_cast<std::size_t>(other - 1)];
    // After a reload, a switch of the open table or a booking resync, the first call only takes a
    // new snapshot of the other table; later calls compare against it.
    if (frozenLoads_ != world.TableLoads() || frozenTable_ != other || oracle_.bookingResync) {
        frozenLoads_ = world.TableLoads();
        frozenTable_ = other;
        frozen_ = table.rows;
        return;
    }
    // Compares the SOLD_QTY and SOLD_AMT text, so a rewrite that changes only their formatting
    // counts as booking too.
    for (const auto& [code, row] : table.rows) {
        const auto was = frozen_.find(code);
        if (was == frozen_.end() || was->second.soldQtyText != row.soldQtyText ||
            was->second.soldAmtText != row.soldAmtText) {
            oracle_.Report({"bookings", "table " + std::to_string(other) +
                                            ", which the operator did not load, booked " + code +
                                            ": SOLD_QTY " + row.soldQtyText});
            // The changed state becomes the snapshot, so the same change is reported once.
            frozen_ = table.rows;
            return;
        }
    }
}

void Invariants::CheckChains() {
    World& world = oracle_.world();
    for (int ecr = 1; ecr <= world.Registers(); ++ecr) {
        for (const ShopArticle& article : Shop::Articles()) {
            // "0" marks an article with no linked article.
            if (article.link == "0") continue;
            const ShopArticle* linked = nullptr;
            for (const ShopArticle& other : Shop::Articles())
                if (other.code == article.link) linked = &other;
            bool whole = true;
            const int64_t first = Taken(ecr, article.department, &whole);
            const int64_t second = Taken(ecr, linked->department, &whole);
            // Keyed by register and linked department, starting at zero. For example, A sold 2 and
            // linked B sold 3 with no resync reports B as 3 beside A's 2.
            int64_t& offset = chainOffset_[{ecr, linked->department}];
            // A resync takes the current difference as the baseline instead of judging it.
            if (oracle_.chainResync[ecr]) {
                ++resyncs_;
                offset = second - first;
            } else if (second - first != offset) {
                oracle_.Report({"chain",
                                "register " + std::to_string(ecr) + " took " + article.name + " " +
                                    std::to_string(first) + " and " + linked->name + " " +
                                    std::to_string(second - offset) + " beside it",
                                0, "register " + std::to_string(ecr) + " " + article.name});
                offset = second - first;
            }
        }
        // Cleared per register only after all its chains are rebaselined.
        oracle_.chainResync[ecr] = false;
    }
}

// A register the station counts as zeroed must have cleared what the
// message was for, once it has heard the whole message (or at the end).
void Invariants::CheckClaims(bool final) {
    World& world = oracle_.world();
    for (Oracle::Claim& claim : oracle_.Claims()) {
        if (claim.judged) continue;
        const SimRegister& r = world.Register(claim.ecr);
        // A claim waits until the register has taken in the whole zero message: exchange done,
        // link quiet and nothing left to send. At the final check it is judged anyway.
        const bool heardAll = r.Settled() && world.link().Quiet(claim.ecr) &&
                              world.station().Context(claim.ecr).outMsg.empty();
        if (!heardAll && !final) continue;
        claim.judged = true;
        const Oracle::Click& click = oracle_.Clicks()[static_cast<std::size_t>(claim.click)];
        const auto figures = click.figures.find(claim.ecr);
        const auto cleared = click.cleared.find(claim.ecr);
        for (std::size_t i = 0; i < click.targets.size(); ++i) {
            // A target whose figures were all zero at the click needs no clearing to count as
            // zeroed.
            bool nothing = true;
            if (figures != click.figures.end())
                for (int64_t v : figures->second[i])
                    nothing = nothing && v == 0;
            if (nothing) continue;
            // cleared holds the indexes of targets this register was seen to zero for this click.
            if (cleared != click.cleared.end() && cleared->second.count(i)) continue;
            oracle_.Report({"zero-claim", "the station counts register " +
                                              std::to_string(claim.ecr) + " as zeroed, but its " +
                                              Describe(click.targets[i]) + " were never cleared"});
            // One report per claim, however many targets were left.
            break;
        }
    }
}

void Invariants::CheckLiveness(bool final) {
    const Micros now = oracle_.world().Now();
    for (Oracle::Episode& episode : oracle_.Episodes()) {
        if (!episode.since || episode.reported) continue;
        // The bound counts from the later of the episode start and the time every register last
        // began answering. For example, since 10 s, answering since 40 s, now 101 s is over the 60
        // s bound and reports 91 s and 61 s.
        const Micros from = std::max(*episode.since, oracle_.AnsweringSince());
        if (now > from + JobBound || (final && now >= from + JobBound)) {
            // Told once until the oracle ends the episode and resets the flag.
            episode.reported = true;
            oracle_.Report({"liveness", std::string("a ") + episode.name +
                                            " has been under way for " +
                                            std::to_string((now - *episode.since) / Seconds) +
                                            " s, " + std::to_string((now - from) / Seconds) +
                                            " s of them with every register answering"});
        }
    }
}

void Invariants::CheckJobMarks() {
    World& world = oracle_.world();
    const Station& station = world.station();
    // Job marks are judged only when no read or programming run is active or waiting.
    if (station.DumpActive() || station.ProgActive() ||
        station.programming().run().wait != ProgrammingRun::Wait::None)
        return;
    for (int ecr = 1; ecr <= world.Registers(); ++ecr) {
        const EcrContext& context = station.Context(ecr);
        const bool marked =
            context.transferState != ReaderPhase::Idle || context.requestsTotal != 0;
        // The flag follows the mark, so a register is told once while it stays marked and again
        // only after the mark clears and returns.
        if (!marked || markReported_[ecr]) {
            markReported_[ecr] = marked;
            continue;
        }
        markReported_[ecr] = true;
        std::ostringstream detail;
        detail << "register " << ecr << " is still marked as in a job (phase "
               << context.transferState << ", " << context.requestsTotal
               << " requests) though no read or programming run is under way";
        oracle_.Report({"job-mark", detail.str()});
        // Stops at the first report, so other marked registers are told on later checks.
        return;
    }
}

// The table open changes with every booking, the other one only when it
// is closed: each is read from disk again only then, and checked whole.
void Invariants::RefreshTables() {
    World& world = oracle_.world();
    for (int t = 1; t <= 2; ++t) {
        // Whichever table the station writes, both are read again: the one
        // it should not write is checked too.
        const ArticleTable* open = world.station().Articles();
        // The key is the number of loads plus the open table's revision, offset by 1 so that
        // revision 0 differs from no table open (0). Each slot keeps its own copy and both are
        // compared against it.
        const std::pair<int, uint64_t> key{world.TableLoads(), open ? open->Revision() + 1 : 0};
        auto& seen = tableKey_[static_cast<std::size_t>(t - 1)];
        if (seen == key) continue;
        seen = key;
        TableOnDisk& table = tables_[static_cast<std::size_t>(t - 1)];
        const std::string path = world.TablePath(t);
        // The file is read whole, not patched.
        table = ReadTableOnDisk(path);
        if (!table.problem.empty()) {
            fileProblems_.push_back(
                {"files", "the article table does not open: " + table.problem, 0});
            // An unreadable table is not compared with its journal.
            continue;
        }
        auto& follower = journals_[static_cast<std::size_t>(t - 1)];
        // One follower per table, created on first successful read and kept for every later step.
        if (!follower) follower.emplace(path + ".journal");
        // An empty text means the journal agrees with the table as read.
        const std::string journal = follower->Disagreement(table);
        if (!journal.empty())
            fileProblems_.push_back({"files", "table " + std::to_string(t) + ": " + journal, 0});
    }
}

} // namespace vemo::simulation
