#include "SimRegister.h"

#include "Shop.h"

#include "Oracle.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vemo::simulation {
namespace {

// VEMO_SIM_TRACE=1 prints every line a register hears and every byte it says.
const bool kTrace = std::getenv("VEMO_SIM_TRACE") != nullptr;

std::string Shown(const std::string& bytes) {
    std::string text;
    for (unsigned char c : bytes) {
        if (c == '\r')
            text += "<CR>";
        else if (c < 0x20 || c >= 0x7F)
            text += "<" + std::to_string(c) + ">";
        else
            text += static_cast<char>(c);
    }
    return text.size() > 80 ? text.substr(0, 80) + "..." : text;
}

using vemo::sim::LineAnswer;
using vemo::sim::RegisterMemory;

constexpr char kCR = '\r';
constexpr char kReceiptLeader = 0x02;
// 23 columns and a CR keep every receipt line a frame of its own on the line.
constexpr std::size_t kReceiptWidth = 23;
constexpr std::size_t kLongestStationLine = 256;

bool AllZero(const std::vector<int64_t>& values) {
    return std::all_of(values.begin(), values.end(), [](int64_t v) { return v == 0; });
}

} // namespace

std::string Describe(const ZeroTarget& target) {
    switch (target.counters) {
    case ZeroTarget::Counters::Totals:
        return "totals";
    case ZeroTarget::Counters::Departments:
        return "departments";
    case ZeroTarget::Counters::Plus:
        return "PLUs";
    case ZeroTarget::Counters::Cashier:
        return "cashier " + std::to_string(target.cashier);
    }
    return "?";
}

std::vector<int64_t> CounterValues(const RegisterMemory& memory, const ZeroTarget& target) {
    std::vector<int64_t> values;
    switch (target.counters) {
    case ZeroTarget::Counters::Totals: {
        const auto& t = memory.totals;
        values = {t.discountAmount, t.markupAmount, t.voidAmount,   t.refundAmount, t.discountCount,
                  t.markupCount,    t.voidCount,    t.refundCount,  t.loanAmount,   t.pickupAmount,
                  t.cashAmount,     t.cashCount,    t.dailyNetTotal};
        for (std::size_t i = 0; i < 8; ++i)
            values.insert(values.end(), {t.tenderAmount[i], t.tenderCount[i]});
        for (std::size_t h = 0; h < 24; ++h)
            values.insert(values.end(), {t.hourReceipts[h], t.hourAmount[h]});
        break;
    }
    case ZeroTarget::Counters::Departments:
        for (const auto& dept : memory.departments)
            values.insert(values.end(), {dept.soldAmount, static_cast<int64_t>(dept.itemsSold)});
        break;
    case ZeroTarget::Counters::Plus:
        for (const auto& plu : memory.plus)
            values.insert(values.end(), {plu.soldQuantity, plu.soldAmount});
        break;
    case ZeroTarget::Counters::Cashier: {
        const auto& c = memory.cashiers[static_cast<std::size_t>(target.cashier - 1)];
        values = {c.gross, c.net, c.loan, c.pickup, c.cash};
        values.insert(values.end(), c.tender.begin(), c.tender.end());
        break;
    }
    }
    return values;
}

SimRegister::SimRegister(int number, RegisterMemory memory, bool showsReceiptLines, Micros now)
    : number_(number), memory_(std::move(memory)), now_(now), showsReceiptLines_(showsReceiptLines),
      zeroedAmount_(16, 0) {
    if (memory_.plus.size() != memory_.model.pluCount) memory_.resizeToModel();
    keys_.emplace(memory_);
    lastTraffic_ = now;
    nextSignOn_ = now;
}

int64_t SimRegister::ItemsSold() const {
    // Counted over zeroing, so that a zero is not taken for a sale.
    int64_t items = zeroedItems_;
    for (const auto& dept : memory_.departments)
        items += dept.itemsSold;
    return items;
}

bool SimRegister::Settled() const {
    return on_ && !silent_ && !budget_ && signedOn_ && waiting_ == Waiting::Nothing &&
           chunks_.empty() && outgoing_.empty() && lineBuffer_.empty() && refusalDue_ == 0;
}

std::vector<RegisterFact> SimRegister::TakeFacts() {
    std::vector<RegisterFact> taken;
    taken.swap(facts_);
    return taken;
}

void SimRegister::Fact(RegisterFact fact) {
    fact.at = now_;
    facts_.push_back(std::move(fact));
}

// --- the wire ---

void SimRegister::FromStation(const uint8_t* data, int length, Micros now) {
    now_ = now;
    if (!on_) return;
    for (int i = 0; i < length && on_; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == kCR) {
            std::string line;
            line.swap(lineBuffer_);
            HandleStationLine(line);
        } else if (lineBuffer_.size() < kLongestStationLine) {
            lineBuffer_.push_back(c);
        }
    }
}

int SimRegister::TakeOutput(Micros now, uint8_t* buffer, int capacity) {
    now_ = now;
    int taken = 0;
    while (on_ && !silent_ && taken < capacity && !chunks_.empty() &&
           chunks_.front().releaseAt <= now && quietUntil_ <= now) {
        Chunk& chunk = chunks_.front();
        std::size_t n =
            std::min(chunk.bytes.size() - chunk.taken, static_cast<std::size_t>(capacity - taken));
        if (budget_) n = std::min(n, *budget_);
        std::memcpy(buffer + taken, chunk.bytes.data() + chunk.taken, n);
        taken += static_cast<int>(n);
        chunk.taken += n;
        if (chunk.taken == chunk.bytes.size()) {
            if (chunk.dumpCode != 0) {
                RegisterFact fact(RegisterFact::Kind::DumpDelivered);
                fact.requestCode = chunk.dumpCode;
                fact.memory = chunk.memory;
                Fact(std::move(fact));
            }
            chunks_.pop_front();
        }
        if (budget_ && (*budget_ -= n) == 0) {
            budget_.reset();
            if (budgetEnd_ == BudgetEnd::Off)
                PowerOff();
            else
                silent_ = true;
        }
    }
    if (taken > 0) {
        lastTraffic_ = now;
        lastByteOut_ = now;
        // A wait counts from the moment the station has taken everything.
        if (chunks_.empty() && waiting_ != Waiting::Nothing) waitDeadline_ = now + waitLimit_;
    }
    return taken;
}

bool SimRegister::HasOutput(Micros now) const {
    return on_ && !silent_ && !chunks_.empty() && chunks_.front().releaseAt <= now &&
           quietUntil_ <= now;
}

std::optional<Micros> SimRegister::NextOutputAt() const {
    if (!on_ || silent_ || chunks_.empty()) return std::nullopt;
    return std::max(chunks_.front().releaseAt, quietUntil_);
}

// --- what the station says ---

void SimRegister::HandleStationLine(const std::string& line) {
    lastTraffic_ = now_;
    if (kTrace)
        std::printf("%10.3f  ecr %d hears %s\n", static_cast<double>(now_) / 1e6, number_,
                    Shown(line).c_str());
    if (waiting_ == Waiting::Acknowledgement && CheckAcknowledgement(line)) return;
    if (waiting_ == Waiting::CrAnswer) waiting_ = Waiting::Nothing;
    // A lone CR answers one of ours: the message is whole.
    if (line.empty()) {
        if (refusalDue_) SayLateRefusal();
        return;
    }
    TakeKeys(line);
}

// True when the line was the acknowledgement, right or wrong; false when the
// station answered with a message of its own, which is then taken as keys.
bool SimRegister::CheckAcknowledgement(const std::string& line) {
    const vemo::sim::AckStep expected = acknowledgements_.front();
    // A lone CR is the link's answer to a CR of ours, late when the station
    // was busy: the register stopped waiting for it and has spoken since.
    // It is no echo of keys, which are never empty, and no reason to give
    // the keys' echo up and take it, when it comes, for the station's keys.
    if (line.empty() && !expected.text.empty()) return true;
    if (line == expected.text) {
        acknowledgedKeys_ += line;
        acknowledgements_.pop_front();
        if (acknowledgements_.empty()) {
            FinishAcknowledgement();
        } else {
            // The rest of the line is answered only when the register asks.
            Send(std::string(1, kCR));
            Wait(Waiting::Acknowledgement, timing_.ackTimeout);
        }
        return true;
    }
    acknowledgements_.clear();
    waiting_ = Waiting::Nothing;
    return line.empty();
}

void SimRegister::FinishAcknowledgement() {
    waiting_ = Waiting::Nothing;
    if (ackPurpose_ == Purpose::Identification) signedOn_ = true;
    // Keys echoed back are the station's leave to carry them out here.
    if (ackPurpose_ == Purpose::Keys) {
        const LineAnswer answer = Execute(acknowledgedKeys_);
        SendReceiptLines(answer.receiptLines);
        if (answer.kind == LineAnswer::Kind::Refused) {
            // A PLU key it has no PLU for, typed by its operator.
            EnterError(false);
            Send("G");
        }
    }
    SendReady();
}

void SimRegister::TakeKeys(const std::string& line) {
    // The station goes on with the message it is refusing: it cannot carry
    // that on either, and says so at once.
    if (refusalDue_) {
        SayLateRefusal();
        return;
    }
    if (ignoringUntilClear_) {
        // Only a clear, a data request (which ends whatever was keyed) or
        // the request to identify itself takes the register out of its
        // error; anything else it refuses.
        if (line.find_first_of("K\x05\x0A\x0C"
                               "D") == std::string::npos) {
            // A late refusal is said here, once.
            refusalDue_ = 0;
            SendTextLine("E", Purpose::Entered);
            return;
        }
        ignoringUntilClear_ = false;
    }
    if (Refuse(line)) return;
    Answer(Execute(line));
}

bool SimRegister::Refuse(const std::string& line) {
    const bool endsInK = line.back() == 'K';
    // 'E' is also the register's yes to a line that ends in K, and the lines
    // of zero commands and programming (they hold '=') are answered that way:
    // only the keys of a sale can be refused with it without ambiguity.
    const bool saleKeys = !endsInK && line.find('=') == std::string::npos;
    if (refusal_ == 0 || (refusal_ == 'E' && !saleKeys)) return false;
    refusedDepartment_ = 0;
    if (const std::size_t open = line.find('"'); saleKeys && open != std::string::npos) {
        const std::size_t close = line.find('"', open + 1);
        if (close != std::string::npos)
            if (const ShopArticle* article = Shop::Find(line.substr(open + 1, close - open - 1)))
                refusedDepartment_ = article->department;
    }
    // Either way the register is in error until it is cleared: the keys
    // that follow (the rest of a reply, an echoed void) are not carried out.
    EnterError(endsInK);
    // Records (a clear, a zero command, a programming line) are answered
    // line by line; only a sale's keys wait for the message to be whole.
    if (refuseLate_ && saleKeys) {
        refusalDue_ = refusal_;
        refusal_ = 0;
        refuseLate_ = false;
        SendReady();
        return true;
    }
    if (refusal_ == 'G') {
        // 'G' stands alone on the line, without a CR.
        Send("G");
        SendReady();
    } else {
        SendTextLine("E", Purpose::Entered);
    }
    refusal_ = 0;
    return true;
}

void SimRegister::SayLateRefusal() {
    const char how = refusalDue_;
    refusalDue_ = 0;
    if (how == 'G') {
        Send("G");
        SendReady();
    } else {
        SendTextLine("E", Purpose::Entered);
    }
}

// The keys go to the interpreter a command at a time (each K ends one), so
// that the counters a zero command clears are seen as it clears them.
LineAnswer SimRegister::Execute(const std::string& line) {
    LineAnswer merged;
    bool decided = false;
    LineAnswer::Kind last = LineAnswer::Kind::Ready;
    keys_->setHour(static_cast<int>(10 + (now_ / (3600 * Seconds)) % 12));
    for (std::size_t start = 0; start < line.size();) {
        const std::size_t k = line.find('K', start);
        const std::size_t end = k == std::string::npos ? line.size() : k + 1;
        const std::string segment = line.substr(start, end - start);
        start = end;
        commandText_ += segment;
        const bool endsCommand = segment.back() == 'K';
        std::optional<RegisterMemory> before;
        if (endsCommand && commandText_.find('=') != std::string::npos) before = memory_;
        LineAnswer answer = keys_->takeLine(segment);
        merged.receiptLines.insert(merged.receiptLines.end(), answer.receiptLines.begin(),
                                   answer.receiptLines.end());
        if (before && answer.kind != LineAnswer::Kind::Refused)
            DetectZeroing(*before, commandText_);
        if (endsCommand) commandText_.clear();
        last = answer.kind;
        if (!decided && answer.kind != LineAnswer::Kind::Ready &&
            answer.kind != LineAnswer::Kind::Entered) {
            decided = true;
            merged.kind = answer.kind;
            merged.requestCode = answer.requestCode;
            merged.dump = std::move(answer.dump);
        }
        // The rest of a refused line belongs to the refused record.
        if (answer.kind == LineAnswer::Kind::Refused) break;
    }
    if (!decided) merged.kind = last;
    return merged;
}

// A zero is what cleared counters, and also a zero command carried out on
// counters the register had brought back to nothing itself (a void): the
// station may count it as zeroed either way.
void SimRegister::DetectZeroing(const RegisterMemory& before, const std::string& command) {
    std::string record = command;
    if (record.empty() || record.front() != 'K') record.insert(0, "K");
    const std::vector<ZeroTarget> named = ZeroTargetsOf(record);
    std::vector<ZeroTarget> targets{{ZeroTarget::Counters::Totals},
                                    {ZeroTarget::Counters::Departments},
                                    {ZeroTarget::Counters::Plus}};
    for (int c = 1; c <= 20; ++c)
        targets.push_back({ZeroTarget::Counters::Cashier, c});
    for (const ZeroTarget& target : targets) {
        std::vector<int64_t> was = CounterValues(before, target);
        const bool commanded = std::find(named.begin(), named.end(), target) != named.end();
        if ((AllZero(was) && !commanded) || !AllZero(CounterValues(memory_, target))) continue;
        if (target.counters == ZeroTarget::Counters::Departments)
            for (std::size_t d = 0; d < 16; ++d) {
                zeroedAmount_[d] += before.departments[d].soldAmount;
                zeroedItems_ += before.departments[d].itemsSold;
            }
        RegisterFact fact(RegisterFact::Kind::Zeroed);
        fact.target = target;
        fact.before = std::move(was);
        Fact(std::move(fact));
    }
}

void SimRegister::EnterError(bool lineEndedInK) {
    RegisterFact fact(RegisterFact::Kind::Refused);
    fact.lineEndedInK = lineEndedInK;
    Fact(std::move(fact));
    ignoringUntilClear_ = true;
}

void SimRegister::Answer(const LineAnswer& answer) {
    SendReceiptLines(answer.receiptLines);
    switch (answer.kind) {
    case LineAnswer::Kind::Ready:
        SendReady();
        break;
    case LineAnswer::Kind::Entered:
        SendTextLine("E", Purpose::Entered);
        break;
    case LineAnswer::Kind::Refused:
        EnterError(false);
        Send("G");
        SendReady();
        break;
    case LineAnswer::Kind::Identify:
        SendTextLine(IdentificationMessage(), Purpose::Identification);
        break;
    case LineAnswer::Kind::Dump:
        SendDump(answer.dump, answer.requestCode);
        SendReady();
        break;
    }
}

// --- what the register says ---

void SimRegister::Send(std::string bytes, int dumpCode) {
    if (kTrace)
        std::printf("%10.3f  ecr %d says  %s\n", static_cast<double>(now_) / 1e6, number_,
                    Shown(bytes).c_str());
    chunks_.push_back(Chunk{std::move(bytes), 0, now_ + timing_.latency, dumpCode, nullptr});
}

void SimRegister::SendTextLine(const std::string& text, Purpose purpose) {
    Send(text + kCR);
    ackPurpose_ = purpose;
    acknowledgedKeys_.clear();
    const auto steps = vemo::sim::AckExpectation::forTextLine(text);
    acknowledgements_.assign(steps.begin(), steps.end());
    Wait(Waiting::Acknowledgement, timing_.ackTimeout);
}

void SimRegister::SendReceiptLines(const std::vector<std::string>& lines) {
    if (showsReceiptLines_) SendLeaderLines(lines);
}

void SimRegister::SendLeaderLines(const std::vector<std::string>& lines) {
    for (const std::string& text : lines) {
        std::string line = text.substr(0, kReceiptWidth);
        line.resize(kReceiptWidth, ' ');
        for (char& c : line)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) == 0xFF)
                c = ' ';
        Send(std::string(1, kReceiptLeader) + line + kCR);
    }
}

void SimRegister::SendReady() {
    Send(std::string(1, kCR));
    Wait(Waiting::CrAnswer, timing_.crAnswerTimeout);
}

// One frame for the whole dump; the station's link hands it on in pieces.
void SimRegister::SendDump(std::vector<uint8_t> data, int requestCode) {
    if (alterDump) alterDump(requestCode, data);
    std::string frame{'|', static_cast<char>(data.size() & 0xFF),
                      static_cast<char>((data.size() >> 8) & 0xFF)};
    frame.append(data.begin(), data.end());
    Send(std::move(frame), requestCode);
    // The figures it was made from, for the reports built on it.
    chunks_.back().memory = std::make_shared<const vemo::sim::RegisterMemory>(memory_);
}

std::string SimRegister::IdentificationMessage() const {
    std::string name = memory_.name.substr(0, 12);
    name.resize(12, ' ');
    return "!" + name + " " + memory_.model.modelCode + "-" + memory_.model.typeCode + "   ";
}

void SimRegister::Wait(Waiting what, Micros limit) {
    waiting_ = what;
    waitLimit_ = limit;
    waitDeadline_ = now_ + limit;
}

void SimRegister::StartOutgoing() {
    Outgoing next = outgoing_.front();
    outgoing_.pop_front();
    if (next.kind == Outgoing::Kind::Keys) {
        // The operator clears the register's error before keying on.
        ignoringUntilClear_ = false;
        SendTextLine(next.text, Purpose::Keys);
    } else {
        SendLeaderLines({next.text});
        SendReady();
    }
}

// --- its timers ---

void SimRegister::OnTime(Micros now) {
    now_ = now;
    if (!on_ || silent_) return;
    // Nothing new goes out and no wait runs out before the station has taken
    // what is there.
    if (!chunks_.empty()) return;
    if (waiting_ != Waiting::Nothing && now >= waitDeadline_) {
        acknowledgements_.clear();
        waiting_ = Waiting::Nothing;
        // No lone CR came: the message is taken as whole.
        if (refusalDue_) SayLateRefusal();
    }
    if (waiting_ != Waiting::Nothing) return;
    if (!signedOn_) {
        if (now >= nextSignOn_) {
            nextSignOn_ = now + timing_.signOnRetry;
            SendTextLine(IdentificationMessage(), Purpose::Identification);
        }
        return;
    }
    if (!outgoing_.empty()) {
        StartOutgoing();
    } else if (now - lastTraffic_ >= timing_.keepAlive) {
        // Keeps the station counting the register as on line.
        Send(std::string(1, kCR));
        Wait(Waiting::CrAnswer, timing_.crAnswerTimeout);
    }
}

Micros SimRegister::NextTimer(Micros now) const {
    Micros never = ~Micros{0};
    if (!on_ || silent_ || !chunks_.empty()) return never;
    if (waiting_ != Waiting::Nothing) return waitDeadline_;
    if (!signedOn_) return std::max(now, nextSignOn_);
    if (!outgoing_.empty()) return now;
    return std::max(now, lastTraffic_ + timing_.keepAlive);
}

// --- the shop's side ---

void SimRegister::TypeKeys(const std::string& keys) {
    if (on_) outgoing_.push_back({Outgoing::Kind::Keys, keys});
}

void SimRegister::PrintReceiptLine(const std::string& text) {
    if (on_) outgoing_.push_back({Outgoing::Kind::ReceiptLine, text});
}

void SimRegister::FallSilent(std::size_t afterBytes) {
    if (!on_) return;
    if (afterBytes == 0) {
        silent_ = true;
        return;
    }
    budget_ = afterBytes;
    budgetEnd_ = BudgetEnd::Silent;
}

void SimRegister::SpeakAgain(Micros now) {
    now_ = now;
    if (!on_) return;
    silent_ = false;
    budget_.reset();
    // What it was cut off in the middle of is not taken up again: the rest
    // of a frame would reach the station as lines of garbage.
    if (!chunks_.empty() && chunks_.front().taken > 0) {
        chunks_.pop_front();
        quietUntil_ = std::max(quietUntil_, lastByteOut_ + timing_.frameGap);
    }
    lastTraffic_ = now;
}

void SimRegister::SwitchOff(std::size_t afterBytes) {
    if (!on_) return;
    if (afterBytes == 0) {
        PowerOff();
        return;
    }
    budget_ = afterBytes;
    budgetEnd_ = BudgetEnd::Off;
}

void SimRegister::PowerOff() {
    RegisterFact fact(RegisterFact::Kind::PoweredOff);
    fact.midExchange = waiting_ != Waiting::Nothing || !chunks_.empty() || !outgoing_.empty() ||
                       !lineBuffer_.empty();
    fact.lastItemDepartment = LastItemDepartment();
    if (ignoringUntilClear_) fact.refusedDepartment = refusedDepartment_;
    Fact(std::move(fact));
    on_ = false;
    silent_ = false;
    signedOn_ = false;
    budget_.reset();
    refusal_ = 0;
    refuseLate_ = false;
    refusalDue_ = 0;
    ignoringUntilClear_ = false;
    lineBuffer_.clear();
    chunks_.clear();
    outgoing_.clear();
    acknowledgements_.clear();
    waiting_ = Waiting::Nothing;
    commandText_.clear();
    keys_.reset();
}

void SimRegister::SwitchOn(Micros now) {
    now_ = now;
    if (on_) return;
    on_ = true;
    keys_.emplace(memory_);
    lastTraffic_ = now;
    nextSignOn_ = now + timing_.boot;
    Fact(RegisterFact(RegisterFact::Kind::PoweredOn));
}

} // namespace vemo::simulation
