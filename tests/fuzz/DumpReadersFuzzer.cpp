// Register dumps of any content, in pieces of any size up to what the link
// delivers, through ProcessDumpBlock in every reader phase, one or two
// registers at a time, the way the poll step hands them over.
//
// Input: one byte picks the identification the registers signed on with;
// then pieces, each a control byte, a length byte and the data:
//   control bit 0: more pieces of the dump follow (the link's result 9)
//   control bit 1: the piece comes from register 2 instead of register 1
//   control bit 7: a read starts first; the next byte picks its phase, and
//                  control bit 6 puts both registers in it
#include "FuzzSupport.h"
#include "ImageChecks.h"

#include "engine/ReaderPhase.h"
#include "engine/StationState.h"
#include "engine/readers/Readers.h"
#include "image/ModelDefaults.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>

namespace {

constexpr ReaderPhase kPhases[] = {
    ReaderPhase::TypeOptions,     ReaderPhase::TypeModel,
    ReaderPhase::MemoryCheck,     ReaderPhase::Plu,
    ReaderPhase::PluFull,         ReaderPhase::Departments,
    ReaderPhase::DepartmentsFull, ReaderPhase::Tenders,
    ReaderPhase::TendersFull,     ReaderPhase::Cashiers,
    ReaderPhase::CashiersFull,    ReaderPhase::Header,
    ReaderPhase::HeaderFull,      ReaderPhase::Messages,
    ReaderPhase::MessagesFull,    ReaderPhase::VatOptions,
    ReaderPhase::Totals,          ReaderPhase::PluVerify,
};

const IdentificationCodes kSignOns[] = {
    {"05", "0B"}, {"08", "0A"}, {"11", "0A"}, {"05", "1A"}, {"09", "0C"}, {"15", "1B"},
};

// The link hands a block over in pieces of at most 192 data bytes.
constexpr std::size_t kLongestPiece = 192;

bool KnownPhase(ReaderPhase phase) {
    return phase == ReaderPhase::Idle ||
           std::find(std::begin(kPhases), std::end(kPhases), phase) != std::end(kPhases);
}

// What a request builder does to the registers it sends a read to.
void StartRead(StationState& state, ReaderPhase phase, int firstEcr, int lastEcr) {
    for (int ecr = firstEcr; ecr <= lastEcr; ++ecr) {
        EcrContext& context = state.ecr[ecr];
        context.transferState = phase;
        context.blocksReceived = 0;
        context.itemCounter = 0;
        context.carry.Clear();
        context.gathered.clear();
    }
    state.dumpSequence = 0;
    state.dumpActive = true;
}

// What the message step and the poll step do with one piece.
void HandOver(StationState& state, int ecr, std::string_view data, bool more) {
    ++state.ecr[ecr].blocksReceived;
    ++state.dumpSequence;
    ProcessDumpBlock(state, ecr, "&" + std::string(data), more);
}

// The station is made once; each run puts back what the readers change:
// the image, the two registers' contexts and the read's counters.
StationState& FreshStation(const IdentificationCodes& signOn) {
    static const auto state = [] {
        auto made = std::make_unique<StationState>();
        made->characters = fuzz::ShippedCharacters();
        ResetImage(made->image, made->captions);
        return made;
    }();
    static const auto pristine = std::make_unique<EcrConfigImage>(state->image);
    state->image = *pristine;
    ApplyModelDefaults(state->image.Model, signOn);
    for (int ecr = 1; ecr <= 2; ++ecr)
        state->ecr[ecr].Reset();
    state->dumpSequence = 0;
    state->dumpActive = false;
    state->verifyDone = false;
    return *state;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::Input input(data, size);
    StationState& state = FreshStation(kSignOns[input.Byte() % std::size(kSignOns)]);

    while (!input.Empty()) {
        const uint8_t control = input.Byte();
        const int ecr = (control & 0x02) ? 2 : 1;
        if (control & 0x80) {
            const ReaderPhase phase = kPhases[input.Byte() % std::size(kPhases)];
            if (control & 0x40)
                StartRead(state, phase, 1, 2);
            else
                StartRead(state, phase, ecr, ecr);
        }
        const std::size_t length = input.Byte() % (kLongestPiece + 1);
        HandOver(state, ecr, input.Take(length), (control & 0x01) != 0);
        for (int n = 1; n <= 2; ++n) {
            fuzz::Require(KnownPhase(state.ecr[n].transferState),
                          "a reader moved to a phase no reader has");
            fuzz::Require(state.ecr[n].gathered.size() <= 2500,
                          "option data gathered beyond their buffer");
        }
    }
    // A store beyond a table stops the run where it happens (the tables
    // check their indexes); texts and counts are checked once at the end.
    fuzz::RequireWithinTables(state.image);
    fuzz::RequireSavedFileLoadsBack(state.image);
    return 0;
}
