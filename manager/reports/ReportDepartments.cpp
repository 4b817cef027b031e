/*
 * Builds the department report. It writes a heading, then one text line and one table row per
 * department up to the model's count, then a closing line with the total of sold amounts. Its zero
 * command is a single key record with the password, cut to 35 characters. The text and table forms
 * share the column order Dept, name, VAT, price, sold amount, sold quantity.
 */
#include "reports/ReportDepartments.h"

#include "common/CaptionTable.h"
#include "common/TextLines.h"
#include "image/EcrConfigImage.h"
#include "reports/ReportBegin.h"
#include "reports/ReportCaptions.h"
#include "reports/ReportText.h"

#include <algorithm>

namespace {

std::string Heading(const CaptionTable& captions) {
    // The heading's widths are set apart from those Line uses, so a change to one of them needs
    // the other changed too.
    return FormatColumn(captions.Caption(ReportCaption::Dept), 6, 0, 'L') +
           FormatColumn(captions.Caption(ReportCaption::Name), 9, 3, 'R') +
           FormatColumn(captions.Caption(ReportCaption::VatNumber), 6, 0, 'C') +
           FormatColumn(captions.Caption(ReportCaption::Price), 11, 1, 'R') +
           FormatColumn(captions.Caption(ReportCaption::SoldAmount), 13, 1, 'R') +
           FormatColumn(captions.Caption(ReportCaption::SoldQty), 11, 1, 'R');
}

// Unlike the editing forms, the report prints the VAT code as held,
// counted from 0.
std::string Line(int number, const Department& department, int decimals) {
    // The description is padded to 12 characters and the VAT code is formatted three wide. Price
    // and sold amount use the model's decimals, and the count is formatted eleven wide.
    return FormatInteger(number, 3) + " " + PadText(department.Descr, 12) +
           FormatInteger(department.VatCode, 3) + FormatAmount(13, department.Price, decimals) +
           FormatAmount(13, department.SoldAmount, decimals) +
           FormatInteger(department.SoldCount, 11);
}

std::vector<std::string> Row(int number, const Department& department, int decimals) {
    // The table cells hold the trimmed description and plain amounts, without padding.
    return {std::to_string(number),
            std::string(TrimBlanks(department.Descr)),
            std::to_string(department.VatCode),
            PlainAmount(department.Price, decimals),
            PlainAmount(department.SoldAmount, decimals),
            std::to_string(department.SoldCount)};
}

} // namespace

Report ReportDepartments(const ReportSources& sources) {
    const EcrConfigImage& image = sources.Image;
    const CaptionTable& captions = sources.Captions;
    const int decimals = image.Model.AmountDecimals;

    Report report = ReportBegin(sources, captions.Caption(ReportCaption::DepartmentsTitle));
    // The record is cut to 35 characters, so a long password is shortened in the zero command.
    report.ZeroCommand = CutTo("K502=" + image.Credentials.Password, 35);
    report.Lines.push_back(Heading(captions));
    // The table header follows the same order as the fields in Row.
    for (int column : {ReportCaption::Dept, ReportCaption::Name, ReportCaption::VatNumber,
                       ReportCaption::Price, ReportCaption::SoldAmount, ReportCaption::SoldQty})
        report.Table.Header.emplace_back(TrimBlanks(captions.Caption(column)));

    double total = 0;
    // A negative count gives no department lines and a total of 0; a count above MaxDepartments is
    // clamped to it.
    const int deptCount = std::clamp(image.Model.DeptCount, 0, EcrLimits::MaxDepartments);
    for (int number = 1; number <= deptCount; ++number) {
        const Department& department = image.Departments[number];
        report.Lines.push_back(Line(number, department, decimals));
        report.Table.Rows.push_back(Row(number, department, decimals));
        // Sold amounts of 12.50 and 7.50 give a total of 20.00.
        total += department.SoldAmount;
    }

    // A blank line separates the departments from the total.
    report.Lines.push_back(" ");
    // The total appears only in the text lines and adds no table row.
    report.Lines.push_back(FormatColumn(captions.Caption(ReportCaption::Total), 32, 4, 'L') +
                           FormatAmount(13, total, decimals));
    return report;
}
