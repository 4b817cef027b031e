/*
 * Each builder picks its target registers and hands them to StartFor with its request records.
 * StartFor fills the request list, resets each target's context to the chosen reader phase and
 * marks the read active. When no register qualifies, StartFor returns false before anything is
 * changed.
 */
#include "engine/ReadRequests.h"

#include "engine/CommandCode.h"
#include "engine/ReaderPhase.h"
#include "engine/StationState.h"

// One record per code that PluRequestCodes gives for the model's PLU count, so the number of
// requests follows the model in the image.
std::vector<EcrRecord> ReadRequests::PluRequests() const {
    std::vector<EcrRecord> requests;
    for (RequestCode code : PluRequestCodes(state_.image.Model.PluCount))
        requests.push_back(RequestRecord(code));
    return requests;
}

bool ReadRequests::Start(Targets targets, const std::vector<EcrRecord>& requests, ReaderPhase phase,
                         const EcrFlags* among, bool withOpening) {
    std::vector<int> ecrs;
    if (targets == Targets::FirstSelected) {
        // An out-of-range firstSelectedEcr (0, say) leaves the list empty, so the builder returns
        // false.
        if (state_.selection.firstSelectedEcr >= 1 && state_.selection.firstSelectedEcr <= EcrCount)
            ecrs.push_back(state_.selection.firstSelectedEcr);
    } else {
        for (int ecr = 1; ecr <= EcrCount; ++ecr)
            if (state_.selection.selectedEcr[ecr] &&
                (among == nullptr || ((*among)[ecr] && state_.onlineEcr[ecr])))
                ecrs.push_back(ecr);
    }
    return StartFor(ecrs, requests, phase, withOpening);
}

bool ReadRequests::StartFor(const std::vector<int>& ecrs, const std::vector<EcrRecord>& requests,
                            ReaderPhase phase, bool withOpening) {
    // Returning before the clear keeps the previous request list, targets and flags intact.
    if (ecrs.empty()) return false;
    state_.requestList.Clear();
    int entry = 1;
    // Entries count from 1, and records past RequestList::Count are dropped. With the opening
    // record and three requests, the entries are 1 to 4 and requestsTotal below is 4.
    if (withOpening) state_.requestList[entry++] = OpeningRecord();
    for (const EcrRecord& request : requests)
        if (entry <= RequestList::Count) state_.requestList[entry++] = request;
    // Registers outside this read are cleared too, so readCompleted never carries over from an
    // earlier read.
    state_.readTargets.Fill(false);
    state_.readCompleted.Fill(false);
    for (int ecr : ecrs) {
        state_.readTargets[ecr] = true;
        // A failure of an earlier job (a programming run aborted) is not
        // this read's: a register that gives its data now is counted as
        // read, or its figures would be in a report that does not name it.
        state_.failedEcr[ecr] = false;
        EcrContext& context = state_.ecr[ecr];
        context.requestsSent = 0;
        context.requestsTotal = entry - 1;
        context.transferState = phase;
        context.blocksReceived = 0;
        // ReadJob drops a data block from a register whose request has not been sent yet.
        context.requestSent = false;
        context.itemCounter = 0;
        context.carry.Clear();
        context.gathered.clear();
    }
    // Readers clear their sums on the first block of the whole read, so
    // that several registers read together add up.
    state_.dumpSequence = 0;
    state_.dumpActive = true;
    // Cleared here; ReadJob sets it true after RequestType returns, so that order must hold.
    state_.automaticRead = false;
    return true;
}

bool ReadRequests::RequestPlu(const EcrFlags* among) {
    return Start(Targets::AllSelected, PluRequests(), ReaderPhase::Plu, among);
}

bool ReadRequests::RequestDepartments(const EcrFlags* among) {
    return Start(Targets::AllSelected, {RequestRecord(RequestCode::Departments)},
                 ReaderPhase::Departments, among);
}

bool ReadRequests::RequestTenders(const EcrFlags* among) {
    return Start(Targets::AllSelected, {RequestRecord(RequestCode::Tenders)}, ReaderPhase::Tenders,
                 among);
}

bool ReadRequests::RequestCashiers(const EcrFlags* among) {
    // When the next command is FormatCashiers, the cashier report request replaces the plain
    // cashier read.
    const EcrRecord request = state_.commands.nextCommand == Command::FormatCashiers
                                  ? CashierReportRequest()
                                  : RequestRecord(RequestCode::Cashiers);
    return Start(Targets::AllSelected, {request}, ReaderPhase::Cashiers, among);
}

bool ReadRequests::RequestTotals(const EcrFlags* among) {
    return Start(Targets::AllSelected, {RequestRecord(RequestCode::Totals)}, ReaderPhase::Totals,
                 among);
}

bool ReadRequests::RequestReportOptions(const EcrFlags* among) {
    return Start(Targets::AllSelected, {RequestRecord(RequestCode::VatAndOptions)},
                 ReaderPhase::VatOptions, among);
}

bool ReadRequests::RequestTotalSalesChain(const EcrFlags* among) {
    std::vector<EcrRecord> requests{RequestRecord(RequestCode::VatAndOptions)};
    // This is the same test NextReaderPhase uses to go from ReportOptions to ReportTenders rather
    // than straight to Totals.
    if (state_.image.Model.CurrencyCount > 0)
        requests.push_back(RequestRecord(RequestCode::Tenders));
    requests.push_back(RequestRecord(RequestCode::Totals));
    return Start(Targets::AllSelected, requests, ReaderPhase::ReportOptions, among);
}

bool ReadRequests::RequestCashierChain(const EcrFlags* among) {
    return Start(Targets::AllSelected,
                 {RequestRecord(RequestCode::Tenders), CashierReportRequest()},
                 ReaderPhase::CashierTenders, among);
}

bool ReadRequests::RequestLines() {
    return Start(
        Targets::FirstSelected,
        {RequestRecord(RequestCode::HeaderAndTrailer), RequestRecord(RequestCode::Messages)},
        ReaderPhase::Header);
}

bool ReadRequests::RequestVatOptions() {
    return Start(Targets::FirstSelected, {RequestRecord(RequestCode::VatAndOptions)},
                 ReaderPhase::VatOptions);
}

bool ReadRequests::RequestAllData() {
    std::vector<EcrRecord> requests = PluRequests();
    requests.push_back(RequestRecord(RequestCode::Departments));
    // Tenders depend on CurrenciesEnabled here, as the All Data walk skips TendersFull on that
    // same flag.
    if (state_.image.Model.CurrenciesEnabled)
        requests.push_back(RequestRecord(RequestCode::Tenders));
    for (RequestCode code : {RequestCode::Cashiers, RequestCode::HeaderAndTrailer,
                             RequestCode::Messages, RequestCode::VatAndOptions})
        requests.push_back(RequestRecord(code));
    return Start(Targets::FirstSelected, requests, ReaderPhase::PluFull);
}

bool ReadRequests::RequestPluVerify(int programmingMode) {
    int first = 0;
    // Walking down leaves first at the lowest selected number: with 3 and 5 selected, first is 3.
    // firstSelectedEcr is not consulted.
    for (int ecr = EcrCount; ecr >= 1; --ecr)
        if (state_.selection.selectedEcr[ecr]) first = ecr;
    if (first == 0) return false;
    // The selection stays as it was: only the register read changes hands.
    if (!StartFor({first}, PluRequests(), ReaderPhase::PluVerify, true)) return false;
    // Set only once the read has started, so a refused start leaves the next command alone; mode 2
    // gives 4002.
    state_.commands.nextCommand = 4000 + programmingMode;
    return true;
}

bool ReadRequests::RequestType(int ecr) {
    if (ecr < 1 || ecr > EcrCount) return false;
    state_.image.Model.SetupByte = 0;
    // Three requests without an opening record, one for each phase of the type-read walk:
    // TypeOptions, TypeModel, MemoryCheck.
    return StartFor({ecr},
                    {RequestRecord(RequestCode::VatAndOptions),
                     RequestRecord(RequestCode::ModelData),
                     RequestRecord(RequestCode::SalesMemoryCheck)},
                    ReaderPhase::TypeOptions, false);
}

bool ReadRequests::RequestFor(CommandCode code) {
    // Codes without a builder return false and start nothing, which StartReadAfterTypeRead in
    // ReadJob passes on.
    switch (code) {
    case Command::GetPlu:
        return RequestPlu();
    case Command::GetDepartments:
        return RequestDepartments();
    case Command::GetCashiers:
        return RequestCashiers();
    case Command::GetMessages:
        return RequestLines();
    case Command::GetVatOptions:
        return RequestVatOptions();
    case Command::GetAllData:
        return RequestAllData();
    case Command::GetCurrencies:
        return RequestTenders();
    default:
        return false;
    }
}

int ReadRequests::ModelRegister() const {
    const int first = state_.selection.firstSelectedEcr;
    if (first >= 1 && first <= EcrCount) return first;
    for (int ecr = 1; ecr <= EcrCount; ++ecr)
        if (state_.selection.selectedEcr[ecr]) return ecr;
    return 0;
}
