#pragma once

#include "engine/CommandCode.h"
#include "engine/ReaderPhase.h"
#include "image/EcrFlags.h"
#include "image/RequestRecords.h"

#include <cstdint>
#include <vector>

struct StationState;

// The request half of a read: fills the request list with the records a
// register is to be asked, marks the target registers with the reader phase
// that takes the answer, and sets `dumpActive`. Each builder returns false
// when it found no register to ask (nothing is changed then).
class ReadRequests {
  public:
    explicit ReadRequests(StationState& state) : state_(state) {}

    // All registers of `selectedEcr`; with `among`, only those of them that
    // are in it and on line (a report's chain reads on only the registers
    // that have given every read before).
    bool RequestPlu(const EcrFlags* among = nullptr);
    bool RequestDepartments(const EcrFlags* among = nullptr);
    bool RequestTenders(const EcrFlags* among = nullptr);
    bool RequestCashiers(const EcrFlags* among = nullptr);
    bool RequestTotals(const EcrFlags* among = nullptr);
    // The VAT and options read of a total-sales report. Each register's
    // daily net total is in its option block, so every register read must
    // give it, not the first alone: the report adds them all up.
    bool RequestReportOptions(const EcrFlags* among = nullptr);
    // The reads of a report as one request list per register, each request
    // sent at the register's ready after the dump before it: Total Sales'
    // options, tenders (with foreign currencies) and totals; the cashier
    // report's tenders and cashiers.
    bool RequestTotalSalesChain(const EcrFlags* among);
    bool RequestCashierChain(const EcrFlags* among);
    // `firstSelectedEcr` only.
    bool RequestLines();
    bool RequestVatOptions();
    bool RequestAllData();
    // The first register of `selectedEcr`; the programming command of the
    // given mode runs again when the verification ends.
    bool RequestPluVerify(int programmingMode);
    // The type read of one register: no opening record.
    bool RequestType(int ecr);
    // The builder of a Get Data command.
    bool RequestFor(CommandCode code);
    // The register whose model a read of the current selection needs: the
    // first selected one (0: none).
    int ModelRegister() const;

  private:
    enum class Targets { AllSelected, FirstSelected };

    bool Start(Targets targets, const std::vector<EcrRecord>& requests, ReaderPhase phase,
               const EcrFlags* among = nullptr, bool withOpening = true);
    bool StartFor(const std::vector<int>& ecrs, const std::vector<EcrRecord>& requests,
                  ReaderPhase phase, bool withOpening);
    std::vector<EcrRecord> PluRequests() const;

    StationState& state_;
};
