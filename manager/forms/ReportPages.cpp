/*
 * Lays a report out on a paged device. BodyFont picks the largest fixed-pitch size, from 10 down
 * to 5 points, at which the widest line fits the page width. CountPages splits the lines into
 * pages below a title band and decides whether the hourly chart fits under the last lines.
 * PaintReportPages draws title, page number, lines and chart page by page, and ReportPdf runs the
 * same painting into an in-memory A4 PDF.
 */
#include "ReportPages.h"

#include "HourlyChart.h"
#include "StationText.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace {

constexpr double LargestPoints = 10.0;
constexpr double SmallestPoints = 5.0;
// The chart takes this share of a page's height.
constexpr double ChartShare = 0.3;

// The first line of a report is its name, date and time: the page title.
QString TitleText(const Report& report) {
    // A report without lines falls back to its Title field; otherwise the first line is used, with
    // its padding trimmed.
    return report.Lines.empty() ? FromStation(report.Title)
                                : FromStation(report.Lines.front()).trimmed();
}

QFont BodyFont(const QFont& base, const Report& report, QPaintDevice& device, double width) {
    // Starting at 1 lets an empty report still measure one character.
    std::size_t widest = 1;
    for (const std::string& line : report.Lines)
        widest = std::max(widest, line.size());
    QFont font = base;
    font.setFixedPitch(true);
    font.setStyleHint(QFont::TypeWriter);
    // The size drops in half-point steps; if even 5 points is too wide, the loop ends with the
    // font left at 5 points and the widest lines run past the edge.
    for (double points = LargestPoints; points >= SmallestPoints; points -= 0.5) {
        font.setPointSizeF(points);
        // A run of 'M' as long as the widest line measures it in the device's own resolution,
        // since every character of a fixed-pitch font has the same advance.
        if (QFontMetricsF(font, &device)
                .horizontalAdvance(QString(static_cast<int>(widest), 'M')) <= width)
            break;
    }
    return font;
}

struct Pages {
    int linesPerPage = 1;
    int count = 1;
    bool chartOnOwnPage = false;
};

Pages CountPages(const Report& report, double bodyHeight, double lineHeight) {
    Pages pages;
    // At least one line per page, even when a line is taller than the body area.
    pages.linesPerPage = std::max(1, static_cast<int>(bodyHeight / lineHeight));
    const int lines = static_cast<int>(report.Lines.size());
    // Rounds up: 130 lines at 60 per page give (130 + 59) / 60 = 3 pages; no lines still give one
    // page.
    pages.count = std::max(1, (lines + pages.linesPerPage - 1) / pages.linesPerPage);
    if (report.Hourly) {
        // With 130 lines on 3 pages of 60, the last page holds 130 - 120 = 10 lines.
        const int onLastPage = lines - (pages.count - 1) * pages.linesPerPage;
        // The chart needs ChartShare of the body height; for example, with a body of 1000 and
        // lines of 16, 55 lines use 880 and leave 120, below 300, so the chart gets a page of its
        // own.
        if (bodyHeight - onLastPage * lineHeight < bodyHeight * ChartShare) {
            pages.chartOnOwnPage = true;
            ++pages.count;
        }
    }
    return pages;
}

} // namespace

int PaintReportPages(QPagedPaintDevice& device, const Report& report, const QFont& font) {
    QPainter painter(&device);
    const double width = device.width();
    const double height = device.height();
    const QFont body = BodyFont(font, report, device, width);
    QFont titleFont = body;
    titleFont.setBold(true);
    const QFontMetricsF bodyMetrics(body, &device);
    const double lineHeight = bodyMetrics.lineSpacing();
    const double ascent = bodyMetrics.ascent();
    // The title band is two title lines tall; title and page number sit in its upper half, and the
    // lower half is a gap above the body.
    const double titleHeight = QFontMetricsF(titleFont, &device).lineSpacing() * 2;
    const double bodyHeight = height - titleHeight;
    const Pages pages = CountPages(report, bodyHeight, lineHeight);
    const QString title = TitleText(report);

    // next carries over from page to page, so each page continues with the line after the last one
    // drawn.
    std::size_t next = 0;
    for (int page = 1; page <= pages.count; ++page) {
        // The painter began on the first page; each later page needs its own newPage.
        if (page > 1) device.newPage();
        painter.setFont(titleFont);
        const QRectF titleLine(0, 0, width, titleHeight / 2);
        painter.drawText(titleLine, Qt::AlignLeft | Qt::AlignVCenter, title);
        // The page number, as "2 / 5", is right-aligned on the same line as the title.
        painter.drawText(titleLine, Qt::AlignRight | Qt::AlignVCenter,
                         QString("%1 / %2").arg(page).arg(pages.count));
        painter.setFont(body);
        double y = titleHeight;
        // At the baseline, with no layout rectangle to fit: thousands of
        // lines are drawn, and the font is fixed-pitch anyway.
        for (int n = 0; n < pages.linesPerPage && next < report.Lines.size(); ++n, ++next) {
            painter.drawText(QPointF(0, y + ascent), FromStation(report.Lines[next]));
            y += lineHeight;
        }
        const bool last = page == pages.count;
        if (last && report.Hourly) {
            // A chart with a page of its own starts just below the title band; otherwise it
            // follows the last line after one blank line.
            const double top = pages.chartOnOwnPage ? titleHeight : y + lineHeight;
            DrawHourlyChart(painter, QRectF(0, top, width, bodyHeight * ChartShare),
                            *report.Hourly);
        }
    }
    // The count includes the chart's own page when there is one.
    return pages.count;
}

QByteArray ReportPdf(const Report& report, const QFont& font) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
        writer.setTitle(TitleText(report));
        writer.setCreator("Vemo Cash");
        PaintReportPages(writer, report, font);
    }
    buffer.close();
    return bytes;
}
