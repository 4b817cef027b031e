#include "Oracle.h"

#include "sim/DumpEncoder.h"

#include "TableOnDisk.h"
#include "World.h"

#include "engine/CommandCode.h"
#include "engine/ReaderPhase.h"
#include "engine/ReportJob.h"
#include "engine/programming/ConfigureCommands.h"
#include "engine/programming/ProgrammingJob.h"
#include "files/DataFileReader.h"
#include "image/EcrConfigImage.h"
#include "reports/ReportFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vemo::simulation {
namespace {

constexpr int kTotalsTitle = 172;
constexpr int kPluTitle = 187;
constexpr int kDepartmentsTitle = 179;
constexpr int kCashiersTitle = 162;
// The station zeroes within this of the click or withdraws; a register
// zeroed later than that has been told by a message that outlived its job.
bool judgeZeroAfterRead = true;

constexpr Micros kZeroWindow =
    static_cast<Micros>(
        std::chrono::duration_cast<std::chrono::microseconds>(ReportJob::ZeroWithdrawAfter)
            .count()) +
    Seconds;

bool IsDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The dumps a report of each kind needs from every register it names.
std::vector<int> DumpsFor(const std::string& kind) {
    if (kind == "totals") return {924, 925};
    if (kind == "plu") return {927, 928, 929};
    if (kind == "departments") return {920};
    return {921};
}

// What Zeroize clears after a report of each kind: the counters the report
// showed, whatever message the station builds for it. A cashiers report
// zeroes the cashiers it showed, which its message names.
std::vector<ZeroTarget> TargetsOfKind(const std::string& kind, const std::string& message) {
    if (kind == "totals") return {{ZeroTarget::Counters::Totals}};
    if (kind == "departments") return {{ZeroTarget::Counters::Departments}};
    if (kind == "plu") return {{ZeroTarget::Counters::Plus}};
    std::vector<ZeroTarget> cashiers;
    for (const ZeroTarget& target : ZeroTargetsOf(message))
        if (target.counters == ZeroTarget::Counters::Cashier) cashiers.push_back(target);
    return cashiers;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace

std::vector<ZeroTarget> ZeroTargetsOf(const std::string& message) {
    std::vector<ZeroTarget> targets;
    if (message.size() < 3 || message.front() != 'K' || message.back() != 'K') return {};
    std::istringstream pieces(message);
    std::string piece;
    while (std::getline(pieces, piece, 'K')) {
        if (piece.empty()) continue;
        std::vector<std::string> fields;
        std::istringstream split(piece);
        for (std::string field; std::getline(split, field, '=');)
            fields.push_back(field);
        if (fields.empty()) return {};
        if (fields[0] == "506")
            targets.push_back({ZeroTarget::Counters::Totals});
        else if (fields[0] == "502")
            targets.push_back({ZeroTarget::Counters::Departments});
        else if (fields[0] == "508")
            targets.push_back({ZeroTarget::Counters::Plus});
        else if (fields.size() >= 2 && fields[1] == "505" && IsDigits(fields[0]))
            targets.push_back({ZeroTarget::Counters::Cashier, std::stoi(fields[0])});
        else
            return {};
    }
    return targets;
}

Oracle::Oracle(World& world)
    : world_(world), initialAmount_(static_cast<std::size_t>(world.Registers()) + 1),
      dumps_(static_cast<std::size_t>(world.Registers()) + 1) {
    for (int ecr = 1; ecr <= world.Registers(); ++ecr)
        for (int d = 1; d <= 16; ++d)
            initialAmount_[static_cast<std::size_t>(ecr)][d] =
                world.Register(ecr)
                    .Memory()
                    .departments[static_cast<std::size_t>(d - 1)]
                    .soldAmount;
    for (int table = 1; table <= 2; ++table)
        for (const auto& [code, row] : ReadTableOnDisk(world.TablePath(table)).rows) {
            initialSold_[table][code] = row.soldQty;
            initialRows_[table][code] = row;
        }
    answeringSince_ = world.Now();
}

int64_t Oracle::InitialAmount(int ecr, int department) const {
    return initialAmount_[static_cast<std::size_t>(ecr)].at(department);
}

double Oracle::InitialSold(int table, const std::string& code) const {
    const auto t = initialSold_.find(table);
    if (t == initialSold_.end()) return 0;
    const auto row = t->second.find(code);
    return row == t->second.end() ? 0 : row->second;
}

const TableOnDisk::Row* Oracle::InitialRow(int table, const std::string& code) const {
    const auto t = initialRows_.find(table);
    if (t == initialRows_.end()) return nullptr;
    const auto row = t->second.find(code);
    return row == t->second.end() ? nullptr : &row->second;
}

void Oracle::Report(Violation violation) {
    if (violation.at == 0) violation.at = world_.Now();
    violations_.push_back(std::move(violation));
}

std::vector<Violation> Oracle::TakeViolations() {
    std::vector<Violation> taken;
    taken.swap(violations_);
    return taken;
}

bool Oracle::AnySalePending() const {
    for (int ecr = 1; ecr <= world_.Registers(); ++ecr) {
        const SaleContext& sale = world_.station().Context(ecr).sale;
        if (sale.salePending || sale.chainNext || !sale.heldKeys.empty()) return true;
    }
    return false;
}

// --- events ---

void Oracle::BeforeEvent(const Event& event) {
    for (int ecr = 1; ecr <= world_.Registers(); ++ecr)
        // Once the repeat's article is sold (its reply may come after the
        // next event), it is the register's lone last item in its turn.
        if (repeatOnBrokenChain_[ecr] && world_.Register(ecr).ItemsSold() != itemsWhenBroken[ecr]) {
            repeatOnBrokenChain_[ecr] = false;
            itemsWhenBroken[ecr] = world_.Register(ecr).ItemsSold();
        }
    if (event.AtRegister() && event.ecr >= 1 && event.ecr <= world_.Registers()) {
        bool& unknown = lastItemUnknown[event.ecr];
        // Known again once the register has sold another item.
        if (world_.Register(event.ecr).ItemsSold() != itemsWhenUnknown[event.ecr]) unknown = false;
        if (unknown && (event.kind == Event::Kind::Void || event.kind == Event::Kind::Repeat)) {
            ResyncRegister(event.ecr, world_.Register(event.ecr).LastItemDepartment());
            chainResync[event.ecr] = true;
        }
        if (!event.article.empty())
            for (const ShopArticle& article : Shop::Articles())
                if (article.name == event.article) lastTyped_[event.ecr] = article.department;
        bool& broken = chainBroken[event.ecr];
        if (world_.Register(event.ecr).ItemsSold() != itemsWhenBroken[event.ecr]) broken = false;
        if (broken && (event.kind == Event::Kind::Void || event.kind == Event::Kind::Repeat))
            chainResync[event.ecr] = true;
    }
    if (event.kind == Event::Kind::Abort && run_) run_->aborted = true;
    if (event.kind == Event::Kind::Abort && fetch_) fetch_->spoiled = true;
    if (run_ && event.AtRegister() && event.ecr >= 1 && event.ecr <= world_.Registers() &&
        event.kind != Event::Kind::Scan && event.kind != Event::Kind::Keys)
        run_->spoiled[event.ecr] = true;
    const int next = world_.station().NextCommand();
    if (event.kind == Event::Kind::Confirm && next >= Command::ReadTotalSales &&
        next <= Command::ReadCashierSales)
        chainStart_ = world_.Now();
    savedBefore_ = world_.ReportsSaved();
}

void Oracle::AfterEvent(const Event& event, bool applied) {
    // What a repeat sells on a broken chain is the article alone again: the
    // void key may take that back alone too. Counted once it is sold.
    if (event.AtRegister() && event.ecr >= 1 && event.ecr <= world_.Registers() &&
        event.kind == Event::Kind::Repeat && chainBroken[event.ecr])
        repeatOnBrokenChain_[event.ecr] = true;
    if (!applied) return;
    // A Zeroize the station did not carry out (a programming run under way)
    // leaves the button on and addressed nobody.
    if (event.kind == Event::Kind::Zeroize && world_.station().reports().zeroEnabled &&
        !clicks_.empty())
        clicks_.pop_back();
    if (event.kind == Event::Kind::GetData) chosenGetData_ = applied ? event.number : 0;
    if (event.kind == Event::Kind::Cancel) chosenGetData_ = 0;
    if (event.kind == Event::Kind::Confirm && chosenGetData_ != 0) {
        if ((chosenGetData_ == Command::GetDepartments || chosenGetData_ == Command::GetPlu ||
             chosenGetData_ == Command::GetAllData) &&
            !fetch_)
            fetch_ = Fetch{chosenGetData_, world_.station().selection().firstSelectedEcr, false,
                           false, world_.Now()};
        chosenGetData_ = 0;
    }
    // The Configure item the operator confirmed is what the next run plays.
    if (event.kind == Event::Kind::Configure) chosenConfigure_ = event.number;
    if (event.kind == Event::Kind::GetData || event.kind == Event::Kind::Report ||
        event.kind == Event::Kind::Cancel)
        chosenConfigure_ = 0;
    if (event.kind == Event::Kind::Confirm && chosenConfigure_ != 0) {
        lastConfigure_ = chosenConfigure_;
        chosenConfigure_ = 0;
        ++configuresConfirmed_;
        // What the operator confirmed is the image as it stands now.
        const EcrConfigImage& image = world_.station().image();
        confirmedNames_.first.clear();
        confirmedNames_.second.clear();
        for (int d = 1; d <= EcrLimits::MaxDepartments; ++d)
            confirmedNames_.first.push_back(image.Departments[d].Descr);
        for (int p = 1; p <= 60; ++p)
            confirmedNames_.second.push_back(image.Plus[p].Descr);
    }
    if (event.kind == Event::Kind::SaveReport && world_.ReportsSaved() > savedBefore_ &&
        !reports_.empty()) {
        reports_.back().saved = true;
        const Station& station = world_.station();
        const std::string expected =
            ReportFileBytes(*station.reports().current, ReportFileForm::Text);
        if (ReadFile(world_.ReportPath(world_.ReportsSaved())) != expected)
            Report({"files", "the report saved is not on disk as the station made it"});
    }
    if (event.kind == Event::Kind::SaveConf && world_.SavedConfigFile()) {
        EcrConfigImage image;
        if (auto error = ReadDataFile(*world_.SavedConfigFile(), image))
            Report({"files", "the data file just saved does not load back: " + error->Describe()});
    }
}

void Oracle::BeforeZeroize() {
    const Station& station = world_.station();
    const ReportState& reports = station.reports();
    Click click;
    click.report = static_cast<int>(reports_.size()) - 1;
    click.at = world_.Now();
    if (reports.current) click.message = ZeroMessage(*reports.current);
    click.targets = TargetsOfKind(reports_.empty() ? "" : reports_.back().kind, click.message);
    for (int ecr = 1; ecr <= world_.Registers(); ++ecr) {
        click.addressed[ecr] = reports.reportEcr[ecr];
        if (!click.addressed[ecr]) continue;
        for (const ZeroTarget& target : click.targets)
            click.figures[ecr].push_back(CounterValues(world_.Register(ecr).Memory(), target));
    }
    clicks_.push_back(std::move(click));
}

// What a register may have sold or taken back without the station knowing:
// its last item and the article it typed last, each with its chain.
void Oracle::ResyncRegister(int ecr, int lastItemDepartment) {
    std::set<int> departments{lastItemDepartment, lastTyped_[ecr]};
    departments.erase(0);
    for (int department : std::set<int>(departments)) {
        const ShopArticle* article = Shop::ByDepartment(department);
        if (article == nullptr) continue;
        for (const ShopArticle& other : Shop::Articles())
            if (other.code == article->link || other.link == article->code)
                departments.insert(other.department);
    }
    resyncDepartments.insert(departments.begin(), departments.end());
}

void Oracle::BeforeTableChange() {
    // A sale pending, or keys still on their way (a void that will reach the
    // station after the change), belong to the table that goes.
    bool midExchange = AnySalePending();
    for (int ecr = 1; ecr <= world_.Registers(); ++ecr)
        midExchange = midExchange || (world_.Register(ecr).On() && !world_.Register(ecr).Settled());
    if (midExchange) bookingResync = true;
    std::fill(std::begin(chainResync), std::end(chainResync), true);
    for (int ecr = 1; ecr <= world_.Registers(); ++ecr) {
        ForgetLastItem(ecr);
        // A sale answered from the table that goes is booked on it as it
        // closes, and the register sells it afterwards: that item is the old
        // table's too, and the station no longer holds it for the void key.
        if (world_.station().Context(ecr).sale.salePending) ++itemsWhenUnknown[ecr];
    }
}

void Oracle::ForgetLastItem(int ecr) {
    lastItemUnknown[ecr] = true;
    itemsWhenUnknown[ecr] = world_.Register(ecr).ItemsSold();
}

// --- what happens meanwhile ---

void Oracle::AfterTurn() {
    if (std::getenv("VEMO_SIM_TRACE")) TraceJobs();
    for (int ecr = 1; ecr <= world_.Registers(); ++ecr) {
        TakeFacts(ecr);
        // Programming ends whatever the register had keyed; what it then
        // takes back with its void key is its own affair.
        if (world_.station().Context(ecr).transferState == ReaderPhase::Programming)
            ForgetLastItem(ecr);
        if (!world_.Register(ecr).Answering()) answeringSince_ = world_.Now();
    }
    NoteReport();
    NoteGetData();
    NoteClaims();
    NoteEpisodes();
    NoteProgrammingLines();
    NoteProgrammingRun();
}

void Oracle::NoteProgrammingRun() {
    const Station& station = world_.station();
    const bool active =
        station.ProgActive() || station.programming().run().wait != ProgrammingRun::Wait::None;
    if (station.ProgActive() && !run_) {
        Run run;
        run.command = lastConfigure_;
        // Which of several Configure items confirmed since the last run this
        // one plays is not for the operator to see: only one is judged.
        run.aborted = configuresConfirmed_ != 1;
        configuresConfirmed_ = 0;
        // The image the operator confirmed, or the one the run begins with:
        // a register's sign-on or the type read before the run may have set
        // the image's model afresh in between, and the run programs what
        // the image then holds. A register holding neither did not take it.
        run.departments = confirmedNames_.first;
        run.plus = confirmedNames_.second;
        const EcrConfigImage& image = station.image();
        for (int d = 1; d <= EcrLimits::MaxDepartments; ++d)
            run.departmentsNow.push_back(image.Departments[d].Descr);
        for (int p = 1; p <= 60; ++p)
            run.plusNow.push_back(image.Plus[p].Descr);
        if (run.departments.empty()) run.aborted = true;
        run_ = std::move(run);
    } else if (!active && run_) {
        for (int ecr = 1; ecr <= world_.Registers(); ++ecr)
            if (station.failedEcr()[ecr]) run_->spoiled[ecr] = true;
        JudgeProgramming();
        run_.reset();
    }
    // A read under way beside the run (a report, Get Data chosen meanwhile)
    // may take registers out of it or change the image under it: such a run
    // is not judged.
    if (run_ && station.DumpActive()) run_->aborted = true;
    if (run_)
        for (int ecr = 1; ecr <= world_.Registers(); ++ecr) {
            // Switched off, silent, or said to have failed (the station's
            // "Fail on" line): not expected to hold all of it.
            if (!world_.Register(ecr).Answering() || station.failedEcr()[ecr])
                run_->spoiled[ecr] = true;
            if (station.programming().run().taking[ecr]) run_->taking[ecr] = true;
        }
}

// Names only: the sales of the simulation do not depend on them, and every
// section that carries them carries the rest of its record beside.
void Oracle::NoteGetData() {
    if (!fetch_) return;
    Fetch& fetch = *fetch_;
    const Station& station = world_.station();
    if (fetch.ecr < 1 || fetch.ecr > world_.Registers()) {
        fetch_.reset();
        return;
    }
    if (!world_.Register(fetch.ecr).Answering() || station.failedEcr()[fetch.ecr])
        fetch.spoiled = true;
    if (station.DumpActive()) {
        fetch.started = true;
        return;
    }
    if (!fetch.started) {
        // Refused before it began (a transfer under way): nothing to judge.
        if (!station.CommandPending() && station.NextCommand() == 0) fetch_.reset();
        return;
    }
    const Fetch done = fetch;
    fetch_.reset();
    if (done.spoiled || station.failedEcr()[done.ecr]) return;
    // Judged only where the register gave the data read: a read it refused
    // or that failed leaves the image as it was, and the station says so.
    const auto gave = [&](int code) {
        const auto& dumps = dumps_[static_cast<std::size_t>(done.ecr)];
        return std::any_of(dumps.begin(), dumps.end(), [&](const Dump& dump) {
            return dump.requestCode == code && dump.at >= done.since;
        });
    };
    if ((done.command != Command::GetPlu && !gave(920)) ||
        (done.command != Command::GetDepartments && !gave(927)))
        return;
    const auto trimmed = [](std::string text) {
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        return text;
    };
    const vemo::sim::RegisterMemory& memory = world_.Register(done.ecr).Memory();
    const EcrConfigImage& image = station.image();
    const std::string who = "register " + std::to_string(done.ecr);
    if (done.command != Command::GetPlu)
        for (int d = 1; d <= memory.model.departmentCount && d <= EcrLimits::MaxDepartments; ++d) {
            const std::string held =
                trimmed(memory.departments[static_cast<std::size_t>(d - 1)].description);
            if (trimmed(image.Departments[d].Descr) != held) {
                Report({"get-data",
                        "after Get Data the image holds \"" + trimmed(image.Departments[d].Descr) +
                            "\" as department " + std::to_string(d) + ", " + who + " \"" + held +
                            "\"",
                        0, who});
                return;
            }
        }
    if (done.command != Command::GetDepartments)
        for (int p = 1; p <= 60 && p <= static_cast<int>(memory.plus.size()); ++p) {
            const std::string held =
                trimmed(memory.plus[static_cast<std::size_t>(p - 1)].description);
            if (trimmed(image.Plus[p].Descr) != held) {
                Report({"get-data",
                        "after Get Data the image holds \"" + trimmed(image.Plus[p].Descr) +
                            "\" as PLU " + std::to_string(p) + ", " + who + " \"" + held + "\"",
                        0, who});
                return;
            }
        }
}

void Oracle::JudgeProgramming() {
    const Run& run = *run_;
    if (run.aborted) return;
    const bool departments =
        run.command == Command::ConfigureDepartments || run.command == Command::ConfigureAllData;
    const bool plus =
        run.command == Command::ConfigurePlu || run.command == Command::ConfigureAllData;
    const auto trimmed = [](std::string text) {
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        return text;
    };
    if (std::getenv("VEMO_SIM_TRACE"))
        for (int ecr = 1; ecr <= world_.Registers(); ++ecr) {
            std::printf("%10.3f  PROGRAMMING ended, ecr %d%s%s:", world_.Now() / 1e6, ecr,
                        run.taking[ecr] ? "" : " (not taking part)",
                        run.spoiled[ecr] ? " (spoiled)" : "");
            for (const auto& dept : world_.Register(ecr).Memory().departments)
                std::printf(" [%s %u %d%s %u]", dept.description.c_str(), dept.price, dept.vatCode,
                            dept.singleItem ? " single" : "", dept.entryLimit);
            std::printf("\n");
        }
    for (int ecr = 1; ecr <= world_.Registers(); ++ecr) {
        if (!run.taking[ecr] || run.spoiled[ecr]) continue;
        const vemo::sim::RegisterMemory& memory = world_.Register(ecr).Memory();
        const std::string who = "register " + std::to_string(ecr);
        if (departments)
            for (int d = 1; d <= memory.model.departmentCount && d <= EcrLimits::MaxDepartments;
                 ++d) {
                const std::string held =
                    trimmed(memory.departments[static_cast<std::size_t>(d - 1)].description);
                const std::string sent = trimmed(run.departments[static_cast<std::size_t>(d - 1)]);
                if (held != sent &&
                    held != trimmed(run.departmentsNow[static_cast<std::size_t>(d - 1)])) {
                    Report({"programming",
                            who + " holds \"" + held + "\" as department " + std::to_string(d) +
                                " after Configure, the image \"" + sent + "\"",
                            0, who});
                    return;
                }
            }
        if (plus)
            for (std::size_t p = 0; p < run.plus.size() && p < memory.plus.size(); ++p) {
                const std::string held = trimmed(memory.plus[p].description);
                const std::string sent = trimmed(run.plus[p]);
                if (held != sent && held != trimmed(run.plusNow[p])) {
                    Report({"programming",
                            who + " holds \"" + held + "\" as PLU " + std::to_string(p + 1) +
                                " after Configure, the image \"" + sent + "\"",
                            0, who});
                    return;
                }
            }
    }
}

// Each change of a register's part in a job, for VEMO_SIM_TRACE.
void Oracle::TraceJobs() {
    const Station& station = world_.station();
    for (int ecr = 1; ecr <= world_.Registers(); ++ecr) {
        const EcrContext& c = station.Context(ecr);
        const std::string now = "phase " + std::to_string(static_cast<int>(c.transferState)) +
                                ", requests " + std::to_string(c.requestsSent) + "/" +
                                std::to_string(c.requestsTotal) +
                                (station.DumpActive() ? ", reading" : "") +
                                (station.ProgActive() ? ", programming" : "") +
                                (station.Online(ecr) ? "" : ", off line");
        std::string& last = tracedJobs_[static_cast<std::size_t>(ecr)];
        if (now != last)
            std::printf("%10.3f  ecr %d at the station: %s\n",
                        static_cast<double>(world_.Now()) / 1e6, ecr, now.c_str());
        last = now;
    }
}

void Oracle::TakeFacts(int ecr) {
    for (const RegisterFact& fact : world_.Register(ecr).TakeFacts()) {
        // A register that refused a line, or lost its power, during a
        // programming run is not expected to hold all of it.
        if (run_ && fact.kind != RegisterFact::Kind::DumpDelivered &&
            fact.kind != RegisterFact::Kind::Zeroed)
            run_->spoiled[ecr] = true;
        // A refusal or a power cut spoils a Get Data of that register too:
        // the station says the read failed, and the image keeps what it had.
        if (fetch_ && fetch_->ecr == ecr && fact.kind != RegisterFact::Kind::DumpDelivered &&
            fact.kind != RegisterFact::Kind::Zeroed)
            fetch_->spoiled = true;
        switch (fact.kind) {
        case RegisterFact::Kind::DumpDelivered:
            dumps_[static_cast<std::size_t>(ecr)].push_back(
                {fact.requestCode, fact.at, fact.memory});
            break;
        case RegisterFact::Kind::Zeroed:
            JudgeZero(ecr, fact);
            break;
        case RegisterFact::Kind::Refused:
            chainResync[ecr] = true;
            chainBroken[ecr] = true;
            itemsWhenBroken[ecr] = world_.Register(ecr).ItemsSold();
            break;
        case RegisterFact::Kind::PoweredOff:
            // What it was told or telling may or may not have been carried out.
            chainResync[ecr] = true;
            if (fact.midExchange) ResyncRegister(ecr, fact.lastItemDepartment);
            // Its refusal may have died with the power, unheard: the station
            // had every reason to book the article.
            if (fact.refusedDepartment != 0) ResyncRegister(ecr, fact.refusedDepartment);
            break;
        case RegisterFact::Kind::PoweredOn: {
            chainResync[ecr] = true;
            ForgetLastItem(ecr);
            const SaleContext& sale = world_.station().Context(ecr).sale;
            if (sale.salePending || sale.chainNext) bookingResync = true;
            break;
        }
        }
    }
}

// A zero carried out must come from a Zeroize that addressed this register
// after a saved report that read it, and must not clear figures the
// register took after the station's time for zeroing had passed.
void Oracle::JudgeZero(int ecr, const RegisterFact& fact) {
    const std::string what =
        "register " + std::to_string(ecr) + " cleared its " + Describe(fact.target);
    const std::string subject = "register " + std::to_string(ecr);
    // The zero belongs to the latest Zeroize that addressed the register.
    const Click* wider = nullptr;
    for (auto click = clicks_.rbegin(); click != clicks_.rend() && wider == nullptr; ++click) {
        if (!click->addressed[ecr]) continue;
        const auto target = std::find(click->targets.begin(), click->targets.end(), fact.target);
        if (target == click->targets.end()) {
            wider = &*click;
            continue;
        }
        const std::size_t index = static_cast<std::size_t>(target - click->targets.begin());
        click->cleared[ecr].insert(index);
        zeroesCarried_[ecr].insert(static_cast<int>(clicks_.rend() - click) - 1);
        const ReportRecord* report =
            click->report >= 0 ? &reports_[static_cast<std::size_t>(click->report)] : nullptr;
        if (report == nullptr || !report->saved) {
            Report(
                {"zero", what + ", but the report behind the Zeroize was never saved", 0, subject});
        } else if (!report->read[ecr]) {
            Report({"zero",
                    what + " for the " + report->kind +
                        " report, which never read it (its data did not come in that "
                        "report's read)",
                    0, subject});
        } else if (const auto shown =
                       judgeZeroAfterRead ? ShownFigures(*report, ecr, fact.target) : std::nullopt;
                   shown && *shown != fact.before) {
            // A sale between the report's read and the zero: the zero wipes
            // it from the register, and no report ever shows it.
            Report({"zero",
                    what + ", holding figures the " + report->kind +
                        " report behind its Zeroize did not show (sold after its read)",
                    0, subject});
        } else if (fact.at > click->at + kZeroWindow && fact.before != click->figures[ecr][index]) {
            Report({"zero",
                    what + " " + std::to_string((fact.at - click->at) / Millis) +
                        " ms after Zeroize, taking figures it had taken since",
                    0, subject});
        }
        return;
    }
    if (wider != nullptr && wider->report >= 0) {
        // Counters the register had brought back to nothing itself are
        // cleared by any zero; only figures the report did not show count.
        if (std::all_of(fact.before.begin(), fact.before.end(), [](int64_t v) { return v == 0; }))
            return;
        Report({"zero",
                what + ", which the " + reports_[static_cast<std::size_t>(wider->report)].kind +
                    " report behind its Zeroize did not show",
                0, subject});
        return;
    }
    Report({"zero", what + " though no Zeroize addressed it", 0, subject});
}

void Oracle::JudgeZeroAfterRead(bool judge) {
    judgeZeroAfterRead = judge;
}

std::optional<std::vector<int64_t>> Oracle::ShownFigures(const ReportRecord& record, int ecr,
                                                         const ZeroTarget& target) const {
    const auto read = record.memory.find(ecr);
    if (read == record.memory.end()) return std::nullopt;
    const auto dumped = [&](int code) -> const vemo::sim::RegisterMemory* {
        const auto found = read->second.find(code);
        return found == read->second.end() ? nullptr : found->second.get();
    };
    switch (target.counters) {
    case ZeroTarget::Counters::Departments:
        if (const auto* memory = dumped(920)) return CounterValues(*memory, target);
        return std::nullopt;
    case ZeroTarget::Counters::Cashier:
        if (const auto* memory = dumped(921)) return CounterValues(*memory, target);
        return std::nullopt;
    case ZeroTarget::Counters::Plus: {
        // Each range of PLUs as the dump that carried it was made.
        const vemo::sim::RegisterMemory* any = nullptr;
        for (const auto& [code, memory] : read->second)
            if (vemo::sim::DumpEncoder::firstPluOfRequest(code) != 0) any = memory.get();
        if (any == nullptr) return std::nullopt;
        std::vector<int64_t> values;
        for (std::size_t plu = 1; plu <= any->plus.size(); ++plu) {
            const vemo::sim::RegisterMemory* from = nullptr;
            for (const auto& [code, memory] : read->second) {
                const int first = vemo::sim::DumpEncoder::firstPluOfRequest(code);
                if (first != 0 && static_cast<int>(plu) >= first &&
                    static_cast<int>(plu) < first + vemo::sim::DumpEncoder::kPlusPerRequest)
                    from = memory.get();
            }
            if (from == nullptr || from->plus.size() < plu) return std::nullopt;
            values.insert(values.end(),
                          {from->plus[plu - 1].soldQuantity, from->plus[plu - 1].soldAmount});
        }
        return values;
    }
    case ZeroTarget::Counters::Totals:
        // The totals come in two dumps made a moment apart; a sale between
        // them is judged by the window after the click instead.
        return std::nullopt;
    }
    return std::nullopt;
}

void Oracle::NoteReport() {
    const Station& station = world_.station();
    const ReportState& reports = station.reports();
    if (reports.raiseRequests == reportsSeen_ || !reports.current) return;
    reportsSeen_ = reports.raiseRequests;
    ReportRecord record;
    const std::string& title = reports.current->Title;
    record.kind = title == station.Caption(kTotalsTitle)        ? "totals"
                  : title == station.Caption(kPluTitle)         ? "plu"
                  : title == station.Caption(kDepartmentsTitle) ? "departments"
                  : title == station.Caption(kCashiersTitle)    ? "cashiers"
                                                                : "?";
    record.chainStart = chainStart_;
    record.madeAt = world_.Now();
    for (int ecr = 1; ecr <= world_.Registers(); ++ecr) {
        record.named[ecr] = reports.current->Registers[ecr];
        bool read = true;
        for (int code : DumpsFor(record.kind)) {
            const auto& dumps = dumps_[static_cast<std::size_t>(ecr)];
            read = read && std::any_of(dumps.begin(), dumps.end(), [&](const Dump& d) {
                       return d.requestCode == code && d.at >= record.chainStart;
                   });
        }
        record.read[ecr] = read;
        for (const Dump& dump : dumps_[static_cast<std::size_t>(ecr)])
            if (dump.at >= record.chainStart && dump.memory)
                record.memory[ecr][dump.requestCode] = dump.memory;
    }
    if (std::getenv("VEMO_SIM_TRACE")) {
        std::printf("%10.3f  REPORT %s made, chain from %.3f, registers", world_.Now() / 1e6,
                    record.kind.c_str(), record.chainStart / 1e6);
        for (int ecr = 1; ecr <= world_.Registers(); ++ecr)
            if (record.named[ecr]) std::printf(" %d%s", ecr, record.read[ecr] ? "" : "(not read)");
        std::printf("\n");
    }
    JudgeReportFigures(record, *reports.current);
    reports_.push_back(record);
}

namespace {

// A report's figure in the register's minor units: its digits without the
// decimal point ("1.50" is 150, "3.000" is 3000), as the report divides them.
std::optional<int64_t> MinorUnits(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c != '.') digits.push_back(c);
    if (digits.empty() || digits.find_first_not_of("-0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoll(digits);
}

int Column(const ReportTable& table, const std::string& header) {
    for (std::size_t i = 0; i < table.Header.size(); ++i)
        if (table.Header[i] == header) return static_cast<int>(i);
    return -1;
}

} // namespace

void Oracle::JudgeReportFigures(const ReportRecord& record, const ::Report& report) {
    if (record.kind != "departments" && record.kind != "plu") return;
    // The memory each register's dump was made from, for each code read.
    std::vector<std::map<int, const vemo::sim::RegisterMemory*>> read(9);
    for (int ecr = 1; ecr <= world_.Registers(); ++ecr) {
        if (!record.named[ecr]) continue;
        // A report that names a register it did not read is judged elsewhere.
        if (!record.read[ecr]) return;
        for (const Dump& dump : dumps_[static_cast<std::size_t>(ecr)])
            if (dump.at >= record.chainStart && dump.memory)
                read[static_cast<std::size_t>(ecr)][dump.requestCode] = dump.memory.get();
    }
    const ReportTable& table = report.Table;
    const bool departments = record.kind == "departments";
    const int amountColumn = Column(table, "Sold Amount");
    const int countColumn = Column(table, "Sold Qty");
    if (amountColumn < 0 || countColumn < 0) {
        Report({"report", "the " + record.kind + " report has no \"Sold Amount\" or \"Sold Qty\""});
        return;
    }
    // What the registers held: per line item, its sold amount and count.
    std::map<int, std::pair<int64_t, int64_t>> held;
    for (int ecr = 1; ecr <= world_.Registers(); ++ecr)
        for (const auto& [code, memory] : read[static_cast<std::size_t>(ecr)]) {
            if (departments && code == 920) {
                for (std::size_t d = 0; d < memory->departments.size(); ++d) {
                    auto& figures = held[static_cast<int>(d) + 1];
                    figures.first += memory->departments[d].soldAmount;
                    figures.second += memory->departments[d].itemsSold;
                }
            } else if (!departments) {
                const int first = vemo::sim::DumpEncoder::firstPluOfRequest(code);
                if (first == 0) continue;
                const int last = first + vemo::sim::DumpEncoder::kPlusPerRequest - 1;
                for (int plu = first; plu <= last && plu <= static_cast<int>(memory->plus.size());
                     ++plu)
                    held[plu].second +=
                        memory->plus[static_cast<std::size_t>(plu - 1)].soldQuantity;
            }
        }
    std::set<int> shown;
    for (const std::vector<std::string>& row : table.Rows) {
        if (row.empty() || static_cast<int>(row.size()) <= std::max(amountColumn, countColumn))
            continue;
        const int item = std::atoi(row[0].c_str());
        shown.insert(item);
        const auto amount = MinorUnits(row[static_cast<std::size_t>(amountColumn)]);
        const auto count = MinorUnits(row[static_cast<std::size_t>(countColumn)]);
        const auto& figures = held[item];
        const bool amountOff = departments && amount != figures.first;
        if (amountOff || count != figures.second)
            Report({"report", "the " + record.kind + " report shows " +
                                  (departments ? "department " : "PLU ") + std::to_string(item) +
                                  " at " + row[static_cast<std::size_t>(amountColumn)] + " / " +
                                  row[static_cast<std::size_t>(countColumn)] +
                                  ", the registers it read held " + std::to_string(figures.first) +
                                  " / " + std::to_string(figures.second)});
    }
    // A PLU left out of the report must have sold nothing.
    if (!departments)
        for (const auto& [plu, figures] : held)
            if (figures.second != 0 && shown.count(plu) == 0)
                Report({"report", "the plu report leaves out PLU " + std::to_string(plu) +
                                      ", of which the registers it read sold " +
                                      std::to_string(figures.second) + " thousandths"});
}

void Oracle::NoteClaims() {
    if (clicks_.empty()) return;
    Click& click = clicks_.back();
    const ReportState& reports = world_.station().reports();
    for (int ecr = 1; ecr <= world_.Registers(); ++ecr) {
        if (!reports.zeroed[ecr] || click.claimed[ecr]) continue;
        click.claimed[ecr] = true;
        claims_.push_back({ecr, static_cast<int>(clicks_.size()) - 1, world_.Now(), false});
    }
}

void Oracle::NoteEpisodes() {
    const Station& station = world_.station();
    const bool active[] = {
        station.DumpActive(),
        station.ProgActive() || station.programming().run().wait != ProgrammingRun::Wait::None,
        station.reports().ZeroInFlight(),
        station.HandshakeActive(),
    };
    for (std::size_t i = 0; i < EpisodeKinds; ++i) {
        Episode& episode = episodes_[i];
        if (!active[i]) {
            episode.since.reset();
            episode.reported = false;
        } else if (!episode.since) {
            episode.since = world_.Now();
        }
    }
}

void Oracle::NoteProgrammingLines() {
    const Station& station = world_.station();
    if (!station.ProgActive()) {
        programmingSeen_ = false;
        return;
    }
    if (programmingSeen_) return;
    programmingSeen_ = true;
    for (const EcrRecord& line : station.programming().run().lines)
        if (line.size() > 1) programmingLines_.insert(line);
}

// What the station hands to a register must be asked for by the job the
// register is in at that moment.
void Oracle::OnHandOff(int ecr, const std::string& bytes) {
    if (bytes.empty() || ecr < 1 || ecr > world_.Registers()) return;
    const Station& station = world_.station();
    const EcrContext& context = station.Context(ecr);
    const std::string who = "register " + std::to_string(ecr);
    const char first = bytes.front();
    if (first == 0x05 || first == 0x0A || first == 0x0C) {
        if (!IsReadPhase(context.transferState))
            Report({"stale", "a data request went to " + who +
                                 ", which takes part in no read (phase " +
                                 std::to_string(static_cast<int>(context.transferState)) + ", " +
                                 std::to_string(context.requestsSent) + " of " +
                                 std::to_string(context.requestsTotal) + " requests sent)"});
        return;
    }
    if (!ZeroTargetsOf(bytes).empty()) {
        // A Zeroize that addressed the register, whose time has not run out,
        // asked for a zero (even when a later report has taken the Reports
        // tab since). What it clears is judged by the register's counters
        // against the report's kind, not by the station's own text.
        const Micros now = world_.Now();
        const bool asked = std::any_of(clicks_.begin(), clicks_.end(), [&](const Click& click) {
            return click.addressed[ecr] && now <= click.at + kZeroWindow;
        });
        if (!asked)
            Report({"stale", "a zero message went to " + who + " with no zeroing of it under way"});
        return;
    }
    const ProgrammingRun& run = station.programming().run();
    if (station.ProgActive() && run.taking[ecr] && run.given[ecr] == bytes) return;
    if (bytes.rfind("=K", 0) == 0) return; // the abort's own record
    if (programmingLines_.count(bytes))
        Report({"stale", "the programming line \"" + bytes + "\" went to " + who +
                             ", which takes part in no programming run"});
}

} // namespace vemo::simulation
