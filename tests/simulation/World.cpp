#include "World.h"

#include "IdentityTable.h"
#include "Oracle.h"
#include "Sabotage.h"
#include "sim/DumpEncoder.h"

#include "articles/ArticleFields.h"
#include "articles/DbfHeader.h"
#include "articles/DbfValue.h"
#include "engine/CommandCode.h"
#include "engine/programming/ProgrammingJob.h"
#include "image/EcrConfigImage.h"
#include "reports/ReportFile.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace vemo::simulation {
namespace {

constexpr int kMostTurnsAtOnce = 8;
constexpr Micros kSetUpLimit = 120 * Seconds;

bool keepHistory = false;

std::string MakeFolder() {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path base =
        fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "vemo-sim-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no folder for the shop");
    return pattern + "/";
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A sale's reply that ends in a department key: its price, one higher.
std::string PricePlusOne(const std::string& reply) {
    if (reply.size() < 3 || reply.front() != 'K' || reply.back() < 'P' || reply.back() > 'W')
        return reply;
    std::size_t end = reply.size() - 1;
    if (reply[end - 1] == 'F') --end;
    std::size_t start = end;
    while (start > 0 && reply[start - 1] >= '0' && reply[start - 1] <= '9')
        --start;
    if (start == end) return reply;
    const long price = std::stol(reply.substr(start, end - start));
    return reply.substr(0, start) + std::to_string(price + 1) + reply.substr(end);
}

// A row written to the table with the growth of its sales amount since
// what is on disk counted twice (the table's own figures and journal stay
// as they were computed): the fault of adding a sale's amount twice.
class DoublingDisk : public DiskLayer {
  public:
    ssize_t WriteAt(int fd, std::string_view bytes, uint64_t offset) override {
        char head[4096];
        const ssize_t n = ::pread(fd, head, sizeof head, 0);
        if (n < 32) return DiskLayer::WriteAt(fd, bytes, offset);
        auto parsed = ParseDbfHeader(std::string(head, static_cast<std::size_t>(n)),
                                     static_cast<uint64_t>(n));
        const DbfHeader* header = std::get_if<DbfHeader>(&parsed);
        if (header == nullptr || header->Fields.size() <= SoldAmtField ||
            offset < header->HeaderLength || header->RecordLength == 0 ||
            bytes.size() % header->RecordLength != 0 ||
            (offset - header->HeaderLength) % header->RecordLength != 0)
            return DiskLayer::WriteAt(fd, bytes, offset);
        std::string rows(bytes);
        const DbfField& field = header->Fields[SoldAmtField];
        for (std::size_t at = 0; at < rows.size(); at += header->RecordLength) {
            const std::size_t f = at + static_cast<std::size_t>(field.Offset);
            std::string old(static_cast<std::size_t>(field.Width), ' ');
            if (::pread(fd, old.data(), old.size(), static_cast<off_t>(offset + f)) !=
                static_cast<ssize_t>(old.size()))
                continue;
            const long before = std::atol(std::string(TrimField(old)).c_str());
            const long now = std::atol(
                std::string(TrimField(std::string_view(rows).substr(f, field.Width))).c_str());
            std::string text = std::to_string(now + (now - before));
            if (text.size() > static_cast<std::size_t>(field.Width)) continue;
            text.insert(0, static_cast<std::size_t>(field.Width) - text.size(), ' ');
            rows.replace(f, text.size(), text);
        }
        return DiskLayer::WriteAt(fd, rows, offset);
    }
};

} // namespace

World::World(const ShopConfig& config) : config_(config), folder_(MakeFolder()) {
    WriteFile(folder_ + "ecrprog.chr", IdentityTableFile());
    WriteFile(folder_ + "Ports.txt", Shop::PortsFile(config_.registers));
    WriteFile(TablePath(1), Shop::ArticleTableBytes(1));
    WriteFile(TablePath(2), Shop::ArticleTableBytes(2));
    for (int ecr = 1; ecr <= config_.registers; ++ecr)
        registers_.push_back(
            std::make_unique<SimRegister>(ecr, Shop::RegisterMemoryFor(config_, ecr),
                                          (config_.receiptLines >> ecr) & 1, clock_.now));
    wire_ = std::make_unique<SimWire>(clock_, registers_);
    link_ = std::make_unique<SimLink>(wire_->Ops());
    link_->onHandOff = [this](int ecr, const std::string& bytes) {
        if (onHandOff) onHandOff(ecr, bytes);
    };
    station_ = std::make_unique<Station>(folder_, folder_, ui_, *link_, clock_);
    // Every report and closing goes into a real sales history, as in the
    // shells: no register is zeroed before its closing is kept.
    if (keepHistory) {
        archive_ = std::make_unique<SimArchive>(folder_ + "history.sqlite");
        station_->SetArchive(archive_.get());
    }
    InstallSabotage();
    station_->Start();
    if (!station_->OpenArticles(TablePath(1))) openTable_ = 1;
    nextPoll_ = clock_.now;
    nextSecond_ = clock_.now + Seconds;
}

// The fault of the run, at its seam.
void World::InstallSabotage() {
    switch (CurrentSabotage()) {
    case Sabotage::WrongPrice:
        link_->rewriteOut = [](int, const std::string& bytes) { return PricePlusOne(bytes); };
        break;
    case Sabotage::BookedTwice:
        disk_ = std::make_unique<DoublingDisk>();
        station_->SetArticleDisk(disk_.get());
        break;
    case Sabotage::RefusalIgnored:
        link_->letIn = [](const LinkMessage& message) {
            return message.bytes.empty() || message.bytes.front() != 'G';
        };
        break;
    case Sabotage::ZeroUnread:
        link_->rewriteOut = [this](int ecr, const std::string& bytes) {
            if (config_.registers < 2 || ZeroTargetsOf(bytes).empty()) return bytes;
            const ReportState& reports = station_->reports();
            for (int other = 1; other <= config_.registers; ++other)
                if (other != ecr && !reports.reportEcr[other] && Register(other).On()) {
                    const std::string line = bytes + "\r";
                    Register(other).FromStation(reinterpret_cast<const uint8_t*>(line.data()),
                                                static_cast<int>(line.size()), clock_.now);
                    break;
                }
            return bytes;
        };
        break;
    case Sabotage::ZeroWider:
    case Sabotage::ZeroNarrower: {
        const bool wider = CurrentSabotage() == Sabotage::ZeroWider;
        link_->rewriteOut = [wider](int, const std::string& bytes) {
            // "K502=<password>K", the departments report's zero message.
            if (bytes.rfind("K502=", 0) != 0 || bytes.back() != 'K') return bytes;
            const std::string totals = "506" + bytes.substr(4);
            return wider ? bytes + totals : "K" + totals;
        };
        break;
    }
    case Sabotage::NameAltered:
        link_->rewriteOut = [this](int, const std::string& bytes) {
            // A name goes as the hexadecimal of its register bytes, ended by
            // '='; its first byte becomes 'Z' (5A).
            if (!station_->ProgActive() || bytes.size() < 4 || bytes.back() != '=' ||
                bytes.find_first_not_of("0123456789ABCDEF=") != std::string::npos ||
                bytes.rfind("5A", 0) == 0)
                return bytes;
            return "5A" + bytes.substr(2);
        };
        break;
    case Sabotage::LineDropped:
        link_->rewriteOut = [this, dropped = std::array<bool, 9>{}](
                                int ecr, const std::string& bytes) mutable -> std::string {
            if (!station_->ProgActive()) {
                dropped.fill(false);
                return bytes;
            }
            // A name goes as the hexadecimal of its register bytes, ended by '='.
            if (ecr < 1 || ecr > 8 || dropped[static_cast<std::size_t>(ecr)] || bytes.size() < 4 ||
                bytes.back() != '=' ||
                bytes.find_first_not_of("0123456789ABCDEF=") != std::string::npos)
                return bytes;
            dropped[static_cast<std::size_t>(ecr)] = true;
            return std::string();
        };
        break;
    case Sabotage::ReportOffByOne:
        // On the line: the departments dump (920) is made again from a copy
        // of the memory that holds one cent more in department 1.
        for (auto& r : registers_) {
            SimRegister* reg = r.get();
            reg->alterDump = [reg](int requestCode, std::vector<uint8_t>& data) {
                if (requestCode != 920) return;
                vemo::sim::RegisterMemory altered = reg->Memory();
                altered.departments[0].soldAmount += 1;
                data = vemo::sim::DumpEncoder::departments(altered);
            };
        }
        break;
    case Sabotage::ClosingTwice: // at the archive's seam (SimArchive)
    case Sabotage::OtherTable:
    case Sabotage::None:
        break;
    }
}

void World::KeepHistory(bool keep) {
    keepHistory = keep;
}

World::~World() {
    station_.reset();
    // VEMO_SIM_KEEP=1 leaves the shop's folder (tables, journals, reports).
    if (std::getenv("VEMO_SIM_KEEP")) {
        std::printf("the shop's folder is kept: %s\n", folder_.c_str());
        return;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string World::TablePath(int table) const {
    return folder_ + "articles" + std::to_string(table) + ".dbf";
}

std::string World::ReportPath(int number) const {
    return folder_ + "report" + std::to_string(number) + ".txt";
}

bool World::SetUp() {
    const auto none = [] {};
    const auto idle = [this] {
        return !station_->DumpActive() && !station_->ProgActive() && !station_->CommandPending();
    };
    const Micros limit = clock_.now + kSetUpLimit;
    auto allOnline = [this] {
        for (int ecr = 1; ecr <= config_.registers; ++ecr)
            if (!station_->Online(ecr) || !Register(ecr).Settled()) return false;
        return true;
    };
    while (clock_.now < limit && !(allOnline() && idle()))
        Run(100 * Millis, none);
    station_->ChooseTargetsForRead(Command::GetAllData);
    if (!Confirm(1 << 1)) return false;
    Run(10 * Millis, none);
    while (clock_.now < limit && !idle())
        Run(100 * Millis, none);
    for (auto& r : registers_)
        r->TakeFacts();
    // The operator has edited the names since: what Configure programs is
    // then not what the registers hold, and the oracle can tell that it
    // arrived (the sales do not depend on the names; each reply carries its
    // own description and price).
    EcrConfigImage& image = station_->image();
    for (int d = 1; d <= EcrLimits::MaxDepartments; ++d)
        image.Departments[d].Descr = "DEPT " + std::to_string(d);
    for (int p = 1; p <= 60 && p <= image.Model.PluCount; ++p)
        image.Plus[p].Descr = "PLU " + std::to_string(p);
    return allOnline() && idle() && station_->image().Model.SetFromTypeRead;
}

bool World::Apply(const Event& event) {
    // What the operator does may change what the next turns of the loop find.
    quietTurns_ = 0;
    ui_.answers.clear();
    if (ui_.infos.size() > 1000) ui_.infos.clear();
    if (ui_.questions.size() > 1000) ui_.questions.clear();
    return event.AtRegister() ? ApplyAtRegister(event) : ApplyAtStation(event);
}

bool World::ApplyAtRegister(const Event& event) {
    if (event.ecr < 1 || event.ecr > config_.registers) return false;
    SimRegister& r = Register(event.ecr);
    const bool typing = event.kind <= Event::Kind::ReceiptLine;
    if (typing && !r.On()) return false;
    switch (event.kind) {
    case Event::Kind::Scan:
    case Event::Kind::Keys: {
        const ShopArticle* article = Shop::Find(event.article);
        if (article == nullptr) return false;
        if (event.kind == Event::Kind::Scan) {
            r.TypeKeys("\"" + article->code + "\"");
        } else {
            std::string keys = event.negate ? "-" : "";
            if (event.quantity != 1) keys += std::to_string(event.quantity) + "*";
            r.TypeKeys(keys + article->code + "I");
        }
        return true;
    }
    case Event::Kind::UnknownCode:
        r.TypeKeys("9999" + std::to_string(std::clamp(event.number, 1, 9)) + "I");
        return true;
    case Event::Kind::OwnPlu:
        r.TypeKeys(std::to_string(std::clamp(event.number, 1, 24)) + "I");
        return true;
    case Event::Kind::Repeat:
        r.TypeKeys("I");
        return true;
    case Event::Kind::Void:
        r.TypeKeys("L");
        return true;
    case Event::Kind::Total:
        r.TypeKeys("X");
        return true;
    case Event::Kind::ReceiptLine:
        r.PrintReceiptLine("NOTE " + std::to_string(clock_.now / Millis % 10000));
        return true;
    case Event::Kind::Refuse:
        if (!r.On() || (event.number != 'E' && event.number != 'G')) return false;
        r.RefuseNext(static_cast<char>(event.number), event.late);
        return true;
    case Event::Kind::FallSilent:
        if (!r.Answering()) return false;
        r.FallSilent(static_cast<std::size_t>(std::max(event.number, 0)));
        return true;
    case Event::Kind::SpeakAgain:
        if (!r.On() || r.Answering()) return false;
        r.SpeakAgain(clock_.now);
        return true;
    case Event::Kind::SwitchOff:
        if (!r.On()) return false;
        r.SwitchOff(static_cast<std::size_t>(std::max(event.number, 0)));
        return true;
    case Event::Kind::SwitchOn:
        if (r.On()) return false;
        r.SwitchOn(clock_.now);
        return true;
    default:
        return false;
    }
}

bool World::ApplyAtStation(const Event& event) {
    Station& s = *station_;
    switch (event.kind) {
    // The window's menu items, which it greys while a transfer runs or a
    // confirmed one waits to start.
    case Event::Kind::GetData:
        if (s.selection().Visible() || !s.menus().GetDataEnabled()) return false;
        s.ChooseTargetsForRead(static_cast<CommandCode>(event.number));
        return true;
    case Event::Kind::Configure:
        if (s.selection().Visible() || !s.menus().ConfigureEnabled()) return false;
        s.ChooseTargetsForWrite(static_cast<CommandCode>(event.number));
        return true;
    case Event::Kind::Report:
        if (s.selection().Visible() || !s.menus().ReportsEnabled()) return false;
        s.QueueCommand(static_cast<CommandCode>(event.number));
        // The window turns the loop at once after a menu's command, so its
        // selection dialog is up before the next click.
        s.DispatchCommand();
        return true;
    case Event::Kind::Confirm:
        return Confirm(event.number);
    case Event::Kind::Cancel:
        if (!s.selection().Visible()) return false;
        s.CancelSelection();
        return true;
    case Event::Kind::SaveReport: {
        const ReportState& reports = s.reports();
        if (!reports.saveEnabled || !reports.current) return false;
        const std::string bytes = ReportFileBytes(*reports.current, ReportFileForm::Text);
        if (!s.SaveReport(ReportPath(reportsSaved_ + 1), bytes)) ++reportsSaved_;
        return true;
    }
    case Event::Kind::Zeroize:
        if (!s.reports().zeroEnabled) return false;
        if (beforeZeroize) beforeZeroize();
        s.ZeroRegisters();
        return true;
    case Event::Kind::Abort:
        if (!s.DumpActive() && !s.ProgActive()) return false;
        ui_.answers = {true};
        s.QueueCommand(Command::Abort);
        return true;
    case Event::Kind::LoadConf:
        if (!savedConfig_) return false;
        s.LoadConfigFile(*savedConfig_);
        return true;
    case Event::Kind::SaveConf:
        if (!s.SaveConfigFile(folder_ + "shop.dat")) savedConfig_ = folder_ + "shop.dat";
        return true;
    case Event::Kind::LoadTable:
        if (event.number < 1 || event.number > 2) return false;
        if (beforeTableChange) beforeTableChange();
        ++tableLoads_;
        // The fault: the table the operator did not ask for.
        if (!s.OpenArticles(TablePath(CurrentSabotage() == Sabotage::OtherTable ? 3 - event.number
                                                                                : event.number)))
            openTable_ = event.number;
        return true;
    default:
        return false;
    }
}

// OK in the selection dialog, with the registers of `mask` ticked (those the
// dialog lets the operator tick); the read variant takes the first of them.
bool World::Confirm(int mask) {
    TargetSelection& selection = station_->selection();
    if (!selection.Visible()) return false;
    const bool radio = selection.CurrentVariant() == TargetSelection::Variant::RadioButtons;
    bool first = true;
    for (int ecr = 1; ecr <= 8; ++ecr) {
        const bool wanted = (mask & (1 << ecr)) != 0;
        if (radio) {
            if (wanted && first && selection.Enabled(ecr)) {
                selection.SetTicked(ecr, true);
                first = false;
            }
        } else {
            selection.SetTicked(ecr, wanted);
        }
    }
    if (selection.PasswordShown()) selection.EnterPassword("");
    station_->ConfirmSelection();
    return true;
}

void World::Run(Micros duration, const std::function<void()>& afterTurn) {
    const Micros end = clock_.now + duration;
    // A loop that stops moving the clock is a fault of the simulation.
    for (long guard = 0; guard < 50'000'000; ++guard) {
        SkipEmptyTurns(end);
        Micros next = std::min(nextPoll_, nextSecond_);
        for (const auto& r : registers_)
            next = std::min(next, r->NextTimer(clock_.now));
        if (next > end) {
            clock_.now = std::max(clock_.now, end);
            return;
        }
        clock_.now = std::max(clock_.now, next);
        for (const auto& r : registers_)
            if (r->NextTimer(clock_.now) <= clock_.now) r->OnTime(clock_.now);
        if (clock_.now >= nextSecond_) {
            station_->ShowTime();
            // The tick may have changed what the next turn does (a register
            // gone off line has its zero message withdrawn).
            quietTurns_ = 0;
            nextSecond_ += Seconds;
            afterTurn();
        }
        if (clock_.now >= nextPoll_) {
            Turn();
            afterTurn();
        }
    }
    throw std::runtime_error("the simulated clock stopped moving");
}

// One turn of the window's fast timer, and more at once while a register has
// more to say: the idle hook runs the loop again as soon as it may.
void World::Turn() {
    // A command taken from the queue changes the station as a message does.
    bool heard = station_->CommandPending();
    for (int turn = 0; turn < kMostTurnsAtOnce; ++turn) {
        station_->FastLoop();
        // Nothing came: the idle hook would wait for the next event too.
        if (station_->CurrentEcr() == 0) break;
        heard = true;
        bool more = false;
        for (int ecr = 1; ecr <= config_.registers && !more; ++ecr)
            more = Register(ecr).HasOutput(clock_.now) || link_->HasInput(ecr);
        if (!more) break;
    }
    nextPoll_ = clock_.now + PollInterval();
    // After a second turn in a row that heard nothing, the station is as it
    // will stay until something arrives or a deadline falls.
    quietTurns_ = heard ? 0 : quietTurns_ + 1;
}

Micros World::PollInterval() const {
    return static_cast<Micros>(
        std::chrono::duration_cast<std::chrono::microseconds>(station_->PollInterval()).count());
}

// Moves the next turn along the window's timer, turn by turn as the window
// would have taken them, to the first one at or after the earliest moment
// that something can happen: a register's bytes arrive, its timer fires,
// the one-second timer ticks, or one of the station's own deadlines falls
// (a zero message withdrawn, a silent register dropped from a programming
// run). Turns that only poll an empty line are left out; nothing else is.
void World::SkipEmptyTurns(Micros until) {
    if (std::getenv("VEMO_SIM_NOSKIP")) return;
    const Station& s = *station_;
    if (quietTurns_ < 2 || s.CommandPending() || s.HandshakeActive() ||
        s.programming().run().wait != ProgrammingRun::Wait::None)
        return;
    Micros earliest = std::min(until, nextSecond_);
    for (int ecr = 1; ecr <= config_.registers; ++ecr) {
        const SimRegister& r = Register(ecr);
        if (link_->HasInput(ecr) || r.HasOutput(clock_.now)) return;
        if (auto at = r.NextOutputAt()) earliest = std::min(earliest, *at);
        earliest = std::min(earliest, r.NextTimer(clock_.now));
        if (const auto& deadline = s.reports().zeroDeadline[ecr])
            earliest = std::min(earliest, ToMicros(*deadline));
        const ProgrammingRun& run = s.programming().run();
        if (s.ProgActive() && run.taking[ecr] && !run.given[ecr].empty())
            earliest = std::min(earliest, ToMicros(run.lineGivenAt[ecr] + run.silenceLimit));
    }
    const Micros now = clock_.now;
    while (nextPoll_ < earliest) {
        clock_.now = nextPoll_;
        nextPoll_ += PollInterval();
    }
    clock_.now = now;
}

Micros World::ToMicros(StationClock::TimePoint at) {
    const auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count();
    return micros < 0 ? 0 : static_cast<Micros>(micros);
}

} // namespace vemo::simulation
