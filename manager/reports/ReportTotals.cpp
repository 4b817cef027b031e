/*
 * Builds the totals report from the image's summed sales totals. A TotalsWriter appends each text
 * line together with its table row (label, count, amount), so the two always stay in the same
 * order. The report runs gross, voids, discounts, refunds, net, then mark-ups, loan, pick-up, cash
 * and the tenders, then twenty-four hourly lines. The hourly figures are also copied into the
 * report's Hourly part.
 */
#include "reports/ReportTotals.h"

#include "common/CaptionTable.h"
#include "common/TextLines.h"
#include "image/EcrConfigImage.h"
#include "reports/ReportBegin.h"
#include "reports/ReportCaptions.h"
#include "reports/ReportText.h"
#include "reports/TenderColumns.h"

#include <algorithm>

namespace {

// All three layouts end at the same column: 31 + 15, 27 + 4 for the count + 15, and 26 + 5 for the
// receipts + 15 each give 46 characters.
constexpr int WideLabel = 31;
constexpr int CountedLabel = 27;
constexpr int HourLabel = 26;
constexpr int AmountWidth = 15;

// Adds the lines of the totals report with their table rows beside them.
class TotalsWriter {
  public:
    TotalsWriter(Report& report, const EcrConfigImage& image, const CaptionTable& captions)
        : report_(report), image_(image), captions_(captions),
          decimals_(image.Model.AmountDecimals) {}

    void Wide(int caption, double amount) {
        const std::string& label = captions_.Caption(caption);
        report_.Lines.push_back(FormatColumn(label, WideLabel, 0, 'L') +
                                FormatAmount(AmountWidth, amount, decimals_));
        Row(label, "", PlainAmount(amount, decimals_));
    }

    void Counted(int caption, int32_t count, double amount) {
        Counted(captions_.Caption(caption), count, FormatAmount(AmountWidth, amount, decimals_),
                PlainAmount(amount, decimals_));
    }

    // The label and both amounts come from TenderColumns, so a foreign currency shows its own name
    // and decimals. Width 0 gives the table's plain figure.
    void Tender(int k) {
        const SalesTotals& totals = image_.Totals;
        const double amount = totals.TenderAmount[static_cast<std::size_t>(k)];
        Counted(TenderLabel(image_, captions_, k), totals.TenderCount[static_cast<std::size_t>(k)],
                TenderAmount(image_, k, amount, AmountWidth), TenderAmount(image_, k, amount, 0));
    }

    void Hour(int hour) {
        const SalesTotals& totals = image_.Totals;
        // The hour is zero-padded in its 3-wide field: hour 7 gives "  7", which becomes " 07",
        // and the label reads caption + " 07:00 - 07:59".
        std::string hh = FormatInteger(hour, 3);
        if (hh[1] == ' ') hh[1] = '0';
        const std::string label =
            captions_.Caption(ReportCaption::Hour) + hh + ":00 -" + hh + ":59";
        const double receipts = totals.HourReceipts[static_cast<std::size_t>(hour)];
        const double amount = totals.HourAmount[static_cast<std::size_t>(hour)];
        report_.Lines.push_back(FormatColumn(label, HourLabel, 0, 'L') +
                                FormatFixed(receipts, 5, 0) +
                                FormatAmount(AmountWidth, amount, decimals_));
        Row(label, PlainFixed(receipts, 0), PlainAmount(amount, decimals_));
    }

    void Text(const std::string& line) { report_.Lines.push_back(line); }

  private:
    // Puts the count 4 wide on the text line, while the table gets it unpadded.
    void Counted(const std::string& label, int32_t count, const std::string& amount,
                 const std::string& plainAmount) {
        report_.Lines.push_back(FormatColumn(label, CountedLabel, 0, 'L') +
                                FormatInteger(count, 4) + amount);
        Row(label, FormatInteger(count, 0), plainAmount);
    }

    // Trims the label's blanks for the table only; the text line keeps its padded column.
    void Row(const std::string& label, std::string count, std::string amount) {
        report_.Table.Rows.push_back(
            {std::string(TrimBlanks(label)), std::move(count), std::move(amount)});
    }

    Report& report_;
    const EcrConfigImage& image_;
    const CaptionTable& captions_;
    int decimals_;
};

} // namespace

Report ReportTotals(const ReportSources& sources) {
    const EcrConfigImage& image = sources.Image;
    const CaptionTable& captions = sources.Captions;
    const SalesTotals& totals = image.Totals;
    // Gross is net with discounts, voids and refunds added to it. Net 1000, discounts 50, voids 20
    // and refunds 30 give 1100.
    const double grossTotal =
        totals.NetTotal + totals.DiscountAmount + totals.VoidAmount + totals.RefundAmount;

    Report report = ReportBegin(sources, captions.Caption(ReportCaption::TotalsTitle));
    // The zeroing command is the password part only, cut to 35 characters after "K506=".
    report.ZeroCommand = CutTo("K506=" + image.Credentials.Password, 35);
    report.Table.Header = {"Item", "Count", "Amount"};

    TotalsWriter lines(report, image, captions);
    lines.Wide(ReportCaption::DailyGrossTotal, grossTotal);
    lines.Counted(ReportCaption::Voids, totals.VoidCount, totals.VoidAmount);
    lines.Counted(ReportCaption::Discounts, totals.DiscountCount, totals.DiscountAmount);
    lines.Counted(ReportCaption::Refunds, totals.RefundCount, totals.RefundAmount);
    lines.Wide(ReportCaption::DailyNetTotal, totals.NetTotal);
    lines.Text(" ");
    lines.Counted(ReportCaption::MarkUps, totals.MarkupCount, totals.MarkupAmount);
    lines.Wide(ReportCaption::Loan, totals.LoanAmount);
    lines.Wide(ReportCaption::PickUp, totals.PickupAmount);
    lines.Counted(ReportCaption::Cash, totals.CashCount, totals.CashAmount);
    // Check and other tenders are always there; further entries only when
    // the register has that many tenders.
    const int lastTender = std::clamp(image.Model.CurrencyCount, 2, EcrLimits::MaxTenders);
    for (int k = 1; k <= lastTender; ++k)
        lines.Tender(k);

    lines.Text(" ");
    lines.Text(captions.Caption(ReportCaption::HourlySalesDetail));
    for (int hour = 0; hour < 24; ++hour)
        lines.Hour(hour);

    // The raw hourly receipts and amounts go with their decimals, so that a reader of the report
    // need not parse the text lines.
    HourlySales hourly;
    hourly.Receipts = totals.HourReceipts;
    hourly.Amount = totals.HourAmount;
    hourly.AmountDecimals = image.Model.AmountDecimals;
    report.Hourly = hourly;
    return report;
}
