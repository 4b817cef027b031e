/*
 * Hands one piece of a register's dump to the reader for that register's current transfer phase,
 * after dropping the leading kind byte, then raises the station's image revision. Each reader
 * receives a DumpBlock that bundles the station, the register number, its context, the data and
 * the more flag. Readers rely on the context's block count and carry buffer across pieces. In a
 * phase with no reader, the register's block count is reset and the revision stays as it was.
 */
#include "engine/ReaderPhase.h"
#include "engine/StationState.h"
#include "engine/readers/Readers.h"

#include <string_view>

void ProcessDumpBlock(StationState& state, int ecr, std::string_view bytes, bool more) {
    EcrContext& context = state.ecr[ecr];
    std::string_view data = bytes;
    // The emptiness check keeps remove_prefix from running on an empty piece; the reader then gets
    // an empty view.
    if (!data.empty()) data.remove_prefix(1); // the kind byte '&'
    DumpBlock block{state, ecr, context, data, more};
    switch (context.transferState) {
    case ReaderPhase::TypeOptions:
    case ReaderPhase::TypeModel:
    case ReaderPhase::MemoryCheck:
        ReadTypeBlock(block);
        break;
    case ReaderPhase::Plu:
    case ReaderPhase::PluFull:
    case ReaderPhase::PluVerify:
        ReadPluBlock(block);
        break;
    case ReaderPhase::Departments:
    case ReaderPhase::DepartmentsFull:
        ReadDepartmentBlock(block);
        break;
    case ReaderPhase::Tenders:
    case ReaderPhase::TendersFull:
    case ReaderPhase::ReportTenders:
    case ReaderPhase::CashierTenders:
        ReadTenderBlock(block);
        break;
    case ReaderPhase::Cashiers:
    case ReaderPhase::CashiersFull:
        ReadCashierBlock(block);
        break;
    case ReaderPhase::Header:
    case ReaderPhase::HeaderFull:
        ReadHeaderBlock(block);
        break;
    case ReaderPhase::Messages:
    case ReaderPhase::MessagesFull:
        ReadMessageBlock(block);
        break;
    case ReaderPhase::VatOptions:
    case ReaderPhase::ReportOptions:
        ReadVatOptionsBlock(block);
        break;
    case ReaderPhase::Totals:
        ReadTotalsBlock(block);
        break;
    default:
        // Nobody waits for this dump (it was aborted, or came unasked).
        context.blocksReceived = 0;
        return;
    }
    // Reached only after a reader ran; the default case returns before it.
    ++state.imageRevision;
}
