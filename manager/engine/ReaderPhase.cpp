#include "engine/ReaderPhase.h"

#include "image/EcrModel.h"

#include <array>

namespace {
// "All Data" and the type read, each a walk through its phases. The tender
// phase is left out when the model has no foreign currencies.
constexpr std::array AllData{ReaderPhase::PluFull,     ReaderPhase::DepartmentsFull,
                             ReaderPhase::TendersFull, ReaderPhase::CashiersFull,
                             ReaderPhase::HeaderFull,  ReaderPhase::MessagesFull,
                             ReaderPhase::VatOptions};
constexpr std::array TypeRead{ReaderPhase::TypeOptions, ReaderPhase::TypeModel,
                              ReaderPhase::MemoryCheck};
// "Messages" reads the header lines first, then the message lines.
constexpr std::array Lines{ReaderPhase::Header, ReaderPhase::Messages};

template <std::size_t N>
ReaderPhase After(const std::array<ReaderPhase, N>& walk, std::size_t at, const EcrModel& model) {
    for (std::size_t next = at + 1; next < N; ++next)
        if (walk[next] != ReaderPhase::TendersFull || model.CurrenciesEnabled) return walk[next];
    return ReaderPhase::Idle;
}
} // namespace

ReaderPhase NextReaderPhase(ReaderPhase done, const EcrModel& model) {
    // A report's reads, one request list per register: the options, then
    // the tenders when the registers have foreign currencies, then the
    // totals; or the tenders, then the cashiers.
    const bool tenders = model.CurrencyCount > 0;
    switch (done) {
    case ReaderPhase::ReportOptions:
        return tenders ? ReaderPhase::ReportTenders : ReaderPhase::Totals;
    case ReaderPhase::ReportTenders:
        return ReaderPhase::Totals;
    case ReaderPhase::CashierTenders:
        return ReaderPhase::Cashiers;
    default:
        break;
    }
    for (std::size_t at = 0; at < AllData.size(); ++at)
        if (AllData[at] == done) return After(AllData, at, model);
    for (std::size_t at = 0; at < TypeRead.size(); ++at)
        if (TypeRead[at] == done) return After(TypeRead, at, model);
    for (std::size_t at = 0; at < Lines.size(); ++at)
        if (Lines[at] == done) return After(Lines, at, model);
    return ReaderPhase::Idle;
}
