/*
 * Builds the PLU report from the image: a captioned heading, then one fixed-width line and one
 * table row for each PLU whose sold amount or sold quantity is non-zero, then a blank line and the
 * total sold amount. The same captions head both the text and the table. The zeroing command is
 * made from the password and the PLU count.
 */
#include "reports/ReportPlu.h"

#include "common/CaptionTable.h"
#include "common/TextLines.h"
#include "image/EcrConfigImage.h"
#include "reports/ReportBegin.h"
#include "reports/ReportCaptions.h"
#include "reports/ReportText.h"

#include <algorithm>

namespace {

// Stands in for the price column of an open-price PLU. Its 13 characters take the same width as
// the two blanks, the 10-wide amount and the blank of a priced line.
constexpr char OpenPriceColumn[] = "     ----    ";

std::string Heading(const CaptionTable& captions, int deptCaption) {
    return FormatColumn(captions.Caption(ReportCaption::Plu), 5, 0, 'C') +
           FormatColumn(captions.Caption(ReportCaption::Name), 13, 0, 'C') +
           FormatColumn(captions.Caption(ReportCaption::EanCode), 13, 0, 'C') +
           FormatColumn(captions.Caption(deptCaption), 6, 0, 'C') +
           FormatColumn(captions.Caption(ReportCaption::Price), 10, 1, 'R') +
           FormatColumn(captions.Caption(ReportCaption::SoldQty), 12, 1, 'R') +
           FormatColumn(captions.Caption(ReportCaption::SoldAmount), 13, 0, 'R') +
           FormatColumn(captions.Caption(ReportCaption::Inventory), 12, 0, 'R');
}

// The department is shown 1-based from the 0-based MajorDept. Stock is kept in thousandths and
// shown with three decimals, so stock 2500 shows as 2.500.
std::string Line(int number, const Plu& plu, int decimals) {
    std::string line;
    line.reserve(96);
    line += FormatInteger(number, 4);
    line += "  ";
    line += PadText(plu.Descr, 11);
    line += ' ';
    line += PadText(plu.BarCode, 13);
    line += "   ";
    line += std::to_string(plu.MajorDept + 1);
    if (plu.OpenPrice != 0) {
        line += OpenPriceColumn;
    } else {
        line += "  ";
        line += FormatAmount(10, plu.Price, decimals);
        line += ' ';
    }
    line += FormatFixed(plu.SoldQty, 11, 3);
    line += ' ';
    line += FormatAmount(12, plu.SoldAmount, decimals);
    line += ' ';
    line += FormatFixed(plu.Stock / 1000.0, 11, 3);
    line += ' ';
    return line;
}

// Gives the same figures as the text line, without padding, with trimmed texts and an empty price
// for an open-price PLU.
std::vector<std::string> Row(int number, const Plu& plu, int decimals) {
    return {std::to_string(number),
            std::string(TrimBlanks(plu.Descr)),
            std::string(TrimBlanks(plu.BarCode)),
            std::to_string(plu.MajorDept + 1),
            plu.OpenPrice != 0 ? std::string() : PlainAmount(plu.Price, decimals),
            PlainFixed(plu.SoldQty, 3),
            PlainAmount(plu.SoldAmount, decimals),
            PlainFixed(plu.Stock / 1000.0, 3)};
}

} // namespace

Report ReportPlu(const ReportSources& sources) {
    const EcrConfigImage& image = sources.Image;
    const CaptionTable& captions = sources.Captions;
    const int decimals = image.Model.AmountDecimals;

    Report report = ReportBegin(sources, captions.Caption(ReportCaption::PluTitle));
    // The password part is cut to 35 characters so that "1=" and the count always follow it. With
    // a short password and PLU count 500, the command ends "1=500=K".
    report.ZeroCommand = CutTo(CutTo("K508=" + image.Credentials.Password, 35) + "1=", 37) +
                         std::to_string(image.Model.PluCount) + "=K";

    // Model 15 keeps the VAT number where the others keep the department.
    const int deptCaption =
        image.Model.ModelCode == "15" ? ReportCaption::VatNumber : ReportCaption::Major;
    report.Lines.push_back(Heading(captions, deptCaption));
    for (int column : {ReportCaption::Plu, ReportCaption::Name, ReportCaption::EanCode, deptCaption,
                       ReportCaption::Price, ReportCaption::SoldQty, ReportCaption::SoldAmount,
                       ReportCaption::Inventory})
        report.Table.Header.emplace_back(TrimBlanks(captions.Caption(column)));

    double total = 0;
    // PLUs are read from index 1 up to the clamped count. A negative count gives no lines, and a
    // count above MaxPlus stops at MaxPlus.
    const int pluCount = std::clamp(image.Model.PluCount, 0, EcrLimits::MaxPlus);
    report.Lines.reserve(report.Lines.size() + static_cast<std::size_t>(pluCount) + 2);
    for (int number = 1; number <= pluCount; ++number) {
        const Plu& plu = image.Plus[number];
        // A PLU with both counters at zero sold nothing and gets neither a line nor a row, nor a
        // share of the total.
        if (plu.SoldAmount == 0 && plu.SoldQty == 0) continue;
        report.Lines.push_back(Line(number, plu, decimals));
        report.Table.Rows.push_back(Row(number, plu, decimals));
        total += plu.SoldAmount;
    }

    report.Lines.push_back(" ");
    // The total's label fills 59 columns, with the 13-wide amount after it.
    report.Lines.push_back(FormatColumn(captions.Caption(ReportCaption::Total), 59, 3, 'L') +
                           FormatAmount(13, total, decimals));
    return report;
}
