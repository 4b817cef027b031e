/*
 * Builds the cashier report from the cashier counters. The column set is decided once, before any
 * row. Tender columns follow the model's currency count, or default to two. The Total ITL and EURO
 * columns appear only if some cashier has such figures. The heading and every row are built from
 * that same Columns value. Each cashier gets a text line and a table row with its negative and net
 * amounts derived. Every active cashier also adds its own key record to the report's zero command.
 */
#include "reports/ReportCashiers.h"

#include "common/CaptionTable.h"
#include "common/TextLines.h"
#include "image/CashierTotals.h"
#include "image/EcrConfigImage.h"
#include "reports/ReportBegin.h"
#include "reports/ReportCaptions.h"
#include "reports/ReportText.h"
#include "reports/TenderColumns.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int AmountWidth = 13;
constexpr int WideAmountWidth = 14;

// Slots are CashierSlot constants used as indices into the row array.
double Slot(const CashierTotals::Row& row, int slot) {
    return row[static_cast<std::size_t>(slot)];
}

} // namespace

// Without currencies the register sends no net amount: the net is what the
// cashier took in (cash and the two tenders, less loans, plus pick-ups) and
// the negative part the rest of the gross.
CashierTotals::Row WithNegativeAndNet(CashierTotals::Row row, int currencyCount) {
    // The lambda returns a reference, so the assignments below change the local copy that is
    // returned.
    auto at = [&row](int slot) -> double& { return row[static_cast<std::size_t>(slot)]; };
    if (currencyCount == 0) {
        // Gross 100, cash 60, tenders 20 and 0, loan 5 and pick-up 10 give a negative of
        // 100-60-20-0+5-10 = 15, and a net of 85.
        at(CashierSlot::Negative) = at(CashierSlot::Gross) - at(CashierSlot::Cash) -
                                    at(CashierSlot::Tender(1)) - at(CashierSlot::Tender(2)) +
                                    at(CashierSlot::Loan) - at(CashierSlot::Pickup);
        at(CashierSlot::Net) = at(CashierSlot::Gross) - at(CashierSlot::Negative);
    } else {
        // With currencies the register's own net is kept, and the negative is the rest of the
        // gross.
        at(CashierSlot::Negative) = at(CashierSlot::Gross) - at(CashierSlot::Net);
    }
    return row;
}

namespace {

// Activity is any gross, loan or pick-up amount: a sum of them could cancel
// out and leave a busy cashier unzeroed.
bool HasActivity(const CashierTotals::Row& row) {
    return Slot(row, CashierSlot::Gross) != 0 || Slot(row, CashierSlot::Pickup) != 0 ||
           Slot(row, CashierSlot::Loan) != 0;
}

// Decides whether this cashier's text line carries the two total columns.
bool HasItlOrEuro(const CashierTotals::Row& row) {
    return Slot(row, CashierSlot::TotalItl) != 0 || Slot(row, CashierSlot::TotalEuro) != 0;
}

// The columns shared by the heading and every cashier row.
struct Columns {
    int tenders = 2;         // tender columns: CurrencyCount, or check and other tenders
    bool itlAndEuro = false; // some cashier has Total ITL or Total EURO figures
};

void AddHeading(Report& report, const ReportSources& sources, const Columns& columns) {
    const CaptionTable& captions = sources.Captions;
    const EcrConfigImage& image = sources.Image;
    // The name column is six wider than the model's cashier name length.
    std::string heading = FormatColumn(captions.Caption(ReportCaption::Cashier),
                                       image.Model.CashierNameLen + 6, 4, 'L');
    std::vector<std::string>& header = report.Table.Header;
    header = {std::string(TrimBlanks(captions.Caption(ReportCaption::Cashier))),
              std::string(TrimBlanks(captions.Caption(ReportCaption::Name)))};
    // Each column goes to the text heading and to the table header together, so both keep the same
    // order.
    auto add = [&](const std::string& title, int width) {
        heading += FormatColumn(title, width, 2, 'R');
        header.emplace_back(TrimBlanks(title));
    };
    for (int caption : {ReportCaption::Gross, ReportCaption::Negative, ReportCaption::Net,
                        ReportCaption::Loan, ReportCaption::PickUp})
        add(captions.Caption(caption), AmountWidth);
    add(captions.Caption(ReportCaption::Cash), WideAmountWidth);
    for (int k = 1; k <= columns.tenders; ++k) {
        const std::string label = TenderLabel(image, captions, k);
        // A tender named by its description is trimmed, and a caption label is kept as it is.
        add(TenderNamedByDescr(image, k) ? std::string(TrimBlanks(label)) : label, WideAmountWidth);
    }
    if (columns.itlAndEuro) {
        add(captions.Caption(ReportCaption::TotalItl), WideAmountWidth);
        add(captions.Caption(ReportCaption::TotalEuro), WideAmountWidth);
    }
    report.Lines.push_back(heading);
}

void AddCashier(Report& report, const EcrConfigImage& image, const Columns& columns, int cashier,
                const CashierTotals::Row& row) {
    const int decimals = image.Model.AmountDecimals;
    // The cashier number is formatted three wide, followed by the name as held.
    std::string line = FormatInteger(cashier, 3) + " " + image.CashierNames[cashier];
    std::vector<std::string> cells{std::to_string(cashier),
                                   std::string(TrimBlanks(image.CashierNames[cashier]))};
    auto add = [&](int slot, int width) {
        line += FormatAmount(width, Slot(row, slot), decimals);
        cells.push_back(PlainAmount(Slot(row, slot), decimals));
    };
    for (int slot : {CashierSlot::Gross, CashierSlot::Negative, CashierSlot::Net, CashierSlot::Loan,
                     CashierSlot::Pickup})
        add(slot, AmountWidth);
    add(CashierSlot::Cash, WideAmountWidth);
    for (int k = 1; k <= columns.tenders; ++k) {
        line += TenderAmount(image, k, Slot(row, CashierSlot::Tender(k)), WideAmountWidth);
        // A width of 0 gives the table cell the tender amount without padding.
        cells.push_back(TenderAmount(image, k, Slot(row, CashierSlot::Tender(k)), 0));
    }
    // A cashier with these figures prints them in both forms. Then columns.itlAndEuro is also
    // true, because the sum over all rows is above 0.
    if (HasItlOrEuro(row)) {
        add(CashierSlot::TotalItl, WideAmountWidth);
        add(CashierSlot::TotalEuro, WideAmountWidth);
    } else if (columns.itlAndEuro) {
        cells.push_back(PlainAmount(0, decimals));
        cells.push_back(PlainAmount(0, decimals));
    }
    report.Lines.push_back(line);
    report.Table.Rows.push_back(std::move(cells));
}

} // namespace

Report ReportCashiers(const ReportSources& sources, const CashierTotals& cashiers) {
    const EcrConfigImage& image = sources.Image;
    const std::string& password = image.Credentials.Password;
    Report report = ReportBegin(sources, sources.Captions.Caption(ReportCaption::CashiersTitle));

    // A model count outside 0..MaxTenders is clamped into that range.
    const int currencyCount = std::clamp(image.Model.CurrencyCount, 0, EcrLimits::MaxTenders);
    Columns columns;
    // Without currencies the two columns stay: check and other tenders.
    if (currencyCount > 0) columns.tenders = currencyCount;
    // Absolute values keep opposite figures of two cashiers from cancelling out to 0.
    double itlAndEuro = 0;
    for (const CashierTotals::Row& row : cashiers.Rows)
        itlAndEuro += std::fabs(Slot(row, CashierSlot::TotalItl)) +
                      std::fabs(Slot(row, CashierSlot::TotalEuro));
    columns.itlAndEuro = itlAndEuro > 0;

    AddHeading(report, sources, columns);
    // Every cashier from 1 to MaxCashiers gets a line, active or not; only active ones are zeroed.
    for (int cashier = 1; cashier <= EcrLimits::MaxCashiers; ++cashier) {
        const CashierTotals::Row row = WithNegativeAndNet(cashiers.Rows[cashier], currencyCount);
        if (HasActivity(row))
            report.ZeroCommand += "K" + std::to_string(cashier) + "=505=" + password;
        AddCashier(report, image, columns, cashier, row);
    }
    return report;
}
