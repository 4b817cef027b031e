/*
 * Lays out and paints the article report on any paged device. MeasureBands turns fonts into band
 * heights in device units, LayColumns shares the printable width among up to seven chosen fields,
 * PlanPages splits the printable records into pages, and Painter draws the title or page line, the
 * header and the rows page by page, then the summary at the foot of the last page. Deleted records
 * are filtered out once by PrintableRows, and ArticlePrintoutRowCount applies the same test so
 * callers know beforehand whether anything would print. The PDF path paints the same pages into a
 * memory buffer.
 */
#include "ArticlePrintout.h"

#include "ArticleText.h"
#include "articles/ArticleTable.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace {

// Fields past the seventh in data.Fields are not printed.
constexpr int MostColumns = 7;
// Slots 1 and 2 print plain; from slot 3 on the cells are framed.
constexpr int PlainColumns = 2;
constexpr double MarginMm = 10.0;
constexpr double NarrowestColumnMm = 14.0;
constexpr double ColumnGapMm = 1.0;
constexpr double CellPaddingMm = 0.8;
constexpr double FramePenMm = 0.2;

const char* const TitleText = "RAPPORTO DEGLI ARTICOLI";
const char* const SummaryText = "NUMERO ARTICOLI IN ELENCO:";

struct Column {
    QString Name;
    int Field = -1; // -1: the table has no such field, the cells stay empty
    bool Numeric = false;
    bool Framed = false;
    double Left = 0;
    double Width = 0;
};

// Fonts and band heights in device units.
struct Bands {
    double Mm = 1;
    QFont TitleFont, PlainFont, HeaderFont, SummaryFont;
    double TitleHeight = 0;    // first page: title, date and page number
    double PageLineHeight = 0; // further pages: the page number alone
    double HeaderHeight = 0;   // column header, every page
    double RowHeight = 0;      // one detail row
    double SummaryHeight = 0;  // last page's foot
};

QFont Font(double points, bool bold) {
    QFont font;
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

Bands MeasureBands(QPaintDevice& device) {
    Bands b;
    // Device units per millimetre: at 1200 dpi about 47.2.
    b.Mm = device.logicalDpiY() / 25.4;
    b.TitleFont = Font(14, true);
    b.PlainFont = Font(8, false);
    b.HeaderFont = Font(8, true);
    b.SummaryFont = Font(9, true);
    const auto line = [&device](const QFont& font) {
        return QFontMetricsF(font, &device).lineSpacing();
    };
    // The title band holds the title line, one plain line for the date and 3 mm of space.
    b.TitleHeight = line(b.TitleFont) + line(b.PlainFont) + 3 * b.Mm;
    b.PageLineHeight = line(b.PlainFont) + 2 * b.Mm;
    b.HeaderHeight = line(b.HeaderFont) + 2 * CellPaddingMm * b.Mm;
    b.RowHeight = line(b.PlainFont) + 2 * CellPaddingMm * b.Mm;
    b.SummaryHeight = line(b.SummaryFont) + 3 * b.Mm;
    return b;
}

// The printable width shared in proportion to the fields' widths (or their
// names', when longer), no column narrower than a readable minimum.
void ShareWidth(std::vector<Column>& columns, const std::vector<double>& weights, double width,
                double narrowest) {
    // Each pass shares the free width among unpinned columns; the first to fall under the minimum
    // is pinned and the pass restarts, since pinning takes width from the rest. Width 100, minimum
    // 14, weights 1, 10, 9: column 0 gets 5 and is pinned; then 86 shared 10:9 gives 45.3 and
    // 40.7.
    std::vector<bool> atMinimum(columns.size(), false);
    for (bool changed = true; changed;) {
        changed = false;
        double free = width;
        double weightLeft = 0;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (atMinimum[i])
                free -= narrowest;
            else
                weightLeft += weights[i];
        }
        for (std::size_t i = 0; i < columns.size() && !changed; ++i) {
            if (atMinimum[i]) continue;
            columns[i].Width = free * weights[i] / weightLeft;
            // At most one column is pinned per pass; the loop stops at it.
            if (columns[i].Width < narrowest) changed = atMinimum[i] = true;
        }
    }
    double left = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // Pinned columns get exactly the minimum; offsets start at 0, the left of the printable
        // area.
        if (atMinimum[i]) columns[i].Width = narrowest;
        columns[i].Left = left;
        left += columns[i].Width;
    }
}

std::vector<Column> LayColumns(const ArticlePrintoutData& data, double width, double mm) {
    std::vector<Column> columns;
    std::vector<double> weights;
    const DbfFile& file = data.Table->File();
    for (const std::string& name : data.Fields) {
        if (static_cast<int>(columns.size()) == MostColumns) break;
        Column column;
        column.Name = QString::fromStdString(name);
        column.Field = file.Header().FieldIndex(name);
        column.Framed = static_cast<int>(columns.size()) >= PlainColumns;
        // The weight is the longer of the name and the field width in characters, at least 1, so
        // "PRICE" over a 10-wide field weighs 10.
        double weight = static_cast<double>(name.size());
        if (column.Field >= 0) {
            const DbfField& field = file.FieldAt(static_cast<std::size_t>(column.Field));
            column.Numeric = field.Type == 'N' || field.Type == 'F';
            weight = std::max(weight, static_cast<double>(field.Width));
        }
        columns.push_back(column);
        weights.push_back(std::max(weight, 1.0));
    }
    // The minimum is 14 mm unless seven such columns would not fit, so up to seven columns at the
    // minimum always fit the width.
    const double narrowest = std::min(NarrowestColumnMm * mm, width / MostColumns);
    ShareWidth(columns, weights, width, narrowest);
    return columns;
}

// The rows on each page, the summary's own page included when the last
// rows leave no room for it at their page's foot.
std::vector<int> PlanPages(int rows, const Bands& b, double pageHeight) {
    std::vector<int> pages;
    // The first page gives up the title band, later pages only the page line; every page gives up
    // the header.
    double free = pageHeight - b.TitleHeight - b.HeaderHeight;
    int onPage = 0;
    for (int row = 0; row < rows; ++row) {
        // A page always takes at least one row, even when it is too short for it, so the loop
        // never stalls.
        if (free < b.RowHeight && onPage > 0) {
            pages.push_back(onPage);
            onPage = 0;
            free = pageHeight - b.PageLineHeight - b.HeaderHeight;
        }
        ++onPage;
        free -= b.RowHeight;
    }
    pages.push_back(onPage);
    // A 0 entry is a page with the header and summary alone: if the last rows leave 2 mm and the
    // summary needs 6, such a page follows.
    if (free < b.SummaryHeight) pages.push_back(0);
    return pages;
}

class Painter {
  public:
    Painter(QPagedPaintDevice& device, const Bands& bands, std::vector<Column> columns)
        : device_(device), painter_(&device), b_(bands), columns_(std::move(columns)) {
        // One pen for all frames and text, 0.2 mm wide in device units.
        QPen pen(Qt::black);
        pen.setWidthF(FramePenMm * b_.Mm);
        painter_.setPen(pen);
    }

    double Title(const QString& printedAt, const QString& pageNumber) {
        const double width = device_.width();
        painter_.setFont(b_.TitleFont);
        // The title and the page number share the first line, its height set by the title font;
        // the date goes below it.
        const double titleLine = QFontMetricsF(b_.TitleFont, &device_).lineSpacing();
        painter_.drawText(QRectF(0, 0, width, titleLine), Qt::AlignLeft | Qt::AlignVCenter,
                          TitleText);
        painter_.setFont(b_.PlainFont);
        painter_.drawText(QRectF(0, 0, width, titleLine), Qt::AlignRight | Qt::AlignVCenter,
                          pageNumber);
        painter_.drawText(QRectF(0, titleLine, width, b_.TitleHeight - titleLine),
                          Qt::AlignLeft | Qt::AlignTop, printedAt);
        return b_.TitleHeight;
    }

    double PageLine(const QString& pageNumber) {
        painter_.setFont(b_.PlainFont);
        painter_.drawText(QRectF(0, 0, device_.width(), b_.PageLineHeight),
                          Qt::AlignRight | Qt::AlignTop, pageNumber);
        return b_.PageLineHeight;
    }

    void Header(double top) {
        painter_.setFont(b_.HeaderFont);
        const QFontMetricsF metrics(b_.HeaderFont, &device_);
        for (const Column& column : columns_)
            Cell(column, top, b_.HeaderHeight, column.Name, metrics);
    }

    void Row(double top, const ArticleTable& table, uint32_t record, ArticleCodec& codec,
             const QFontMetricsF& metrics) {
        for (const Column& column : columns_) {
            const QString value =
                column.Field < 0
                    ? QString()
                    : codec.Decode(table.Text(record, static_cast<std::size_t>(column.Field)));
            Cell(column, top, b_.RowHeight, value, metrics);
        }
    }

    void Summary(std::size_t count) {
        painter_.setFont(b_.SummaryFont);
        // The summary sits at the bottom of the last page, not after its last row; PlanPages keeps
        // the rows above that band.
        const double top = device_.height() - b_.SummaryHeight;
        painter_.drawText(QRectF(0, top, device_.width(), b_.SummaryHeight),
                          Qt::AlignLeft | Qt::AlignBottom,
                          QString("%1 %2").arg(SummaryText).arg(count));
    }

    void PlainFont() { painter_.setFont(b_.PlainFont); }
    void NewPage() { device_.newPage(); }

  private:
    // Drawn at the baseline rather than laid out in a rectangle: a printout
    // holds thousands of cells, and measuring once is enough to align them.
    void Cell(const Column& column, double top, double height, const QString& text,
              const QFontMetricsF& metrics) {
        // Half the gap on each side, so neighbouring cells stand a full millimetre apart.
        const double gap = ColumnGapMm * b_.Mm / 2;
        const QRectF cell(column.Left + gap, top, column.Width - 2 * gap, height);
        if (column.Framed) painter_.drawRect(cell);
        if (text.isEmpty()) return;
        const double padding = CellPaddingMm * b_.Mm;
        const double room = cell.width() - 2 * padding;
        QString shown = text;
        double advance = metrics.horizontalAdvance(shown);
        if (advance > room) {
            // Only text wider than the room is elided, so most cells skip the elision.
            shown = metrics.elidedText(text, Qt::ElideRight, room);
            advance = metrics.horizontalAdvance(shown);
        }
        // Numbers end at the right padding, text starts at the left.
        const double x = column.Numeric ? cell.right() - padding - advance : cell.left() + padding;
        // The font's height is centred in the cell and the baseline lies one ascent below that
        // top.
        const double baseline = top + (height - metrics.height()) / 2 + metrics.ascent();
        painter_.drawText(QPointF(x, baseline), shown);
    }

    QPagedPaintDevice& device_;
    QPainter painter_;
    const Bands& b_;
    std::vector<Column> columns_;
};

std::vector<uint32_t> PrintableRows(const ArticlePrintoutData& data) {
    std::vector<uint32_t> rows;
    // With no table nothing prints.
    if (!data.Table) return rows;
    rows.reserve(data.Rows.size());
    for (uint32_t record : data.Rows)
        if (data.Table->IsVisible(record)) rows.push_back(record);
    return rows;
}

QString PrintedAtText(const QDateTime& at) {
    // An invalid time means the moment of painting, so each paint may show another time unless the
    // caller fixes it.
    const QDateTime when = at.isValid() ? at : QDateTime::currentDateTime();
    return QLocale::system().toString(when.date(), QLocale::ShortFormat) + "  " +
           when.time().toString("HH:mm:ss");
}

} // namespace

std::size_t ArticlePrintoutRowCount(const ArticlePrintoutData& data) {
    if (!data.Table) return 0;
    return static_cast<std::size_t>(
        std::count_if(data.Rows.begin(), data.Rows.end(),
                      [&data](uint32_t record) { return data.Table->IsVisible(record); }));
}

QPageLayout ArticlePrintoutLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(MarginMm, MarginMm, MarginMm, MarginMm), QPageLayout::Millimeter);
}

int PaintArticlePrintout(QPagedPaintDevice& device, const ArticlePrintoutData& data) {
    const std::vector<uint32_t> rows = PrintableRows(data);
    if (rows.empty()) return 0;
    const Bands bands = MeasureBands(device);
    // Pages are planned before painting so the total in "page / total" is known from the first
    // page on.
    const std::vector<int> pages = PlanPages(static_cast<int>(rows.size()), bands, device.height());
    Painter painter(device, bands, LayColumns(data, device.width(), bands.Mm));
    ArticleCodec codec(*data.Table);
    const QFontMetricsF metrics(bands.PlainFont, &device);
    const QString printedAt = PrintedAtText(data.PrintedAt);
    const int pageCount = static_cast<int>(pages.size());

    std::size_t next = 0;
    // next walks the rows across pages; the page counts add up to rows.size().
    for (int page = 1; page <= pageCount; ++page) {
        if (page > 1) painter.NewPage();
        const QString number = QString("%1 / %2").arg(page).arg(pageCount);
        double top = page == 1 ? painter.Title(printedAt, number) : painter.PageLine(number);
        painter.Header(top);
        top += bands.HeaderHeight;
        // The header leaves the bold font set and Row does not set one, so the plain font is
        // chosen here.
        painter.PlainFont();
        for (int n = 0; n < pages[static_cast<std::size_t>(page - 1)]; ++n, ++next) {
            painter.Row(top, *data.Table, rows[next], codec, metrics);
            top += bands.RowHeight;
        }
    }
    // After the loop the painter is on the last page, where the summary belongs.
    painter.Summary(rows.size());
    return pageCount;
}

QByteArray ArticlePrintoutPdf(const ArticlePrintoutData& data) {
    if (ArticlePrintoutRowCount(data) == 0) return {};
    QByteArray bytes;
    // Whatever the writer produces is appended to bytes.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageLayout(ArticlePrintoutLayout());
        writer.setTitle(TitleText);
        writer.setCreator("Vemo Cash");
        PaintArticlePrintout(writer, data);
    }
    buffer.close();
    return bytes;
}
