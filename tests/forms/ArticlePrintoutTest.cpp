#include "ArticlePrintout.h"
#include "ArticleFixture.h"
#include "ArticlePrintoutPreview.h"
#include "PdfText.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QRegularExpression>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

const QDateTime PrintedAt(QDate(2026, 3, 4), QTime(10, 20, 30));
const QRegularExpression Summary("NUMERO ARTICOLI IN ELENCO:\\s*(\\d+)");

QString Name(int n) {
    return QString("ARTICLE %1").arg(n, 3, 10, QChar('0'));
}

class ArticlePrintout : public ArticleFixture {
  protected:
    // Articles 1 to `count`: code 1000 + n, price 10 x n, stock n.
    void WriteArticles(int count) {
        std::vector<Article> articles;
        for (int n = 1; n <= count; ++n) {
            Article a;
            a.code = std::to_string(1000 + n);
            a.name = Name(n).toStdString();
            a.price = std::to_string(10 * n);
            a.stockQty = std::to_string(n) + ".000";
            articles.push_back(a);
        }
        WriteTable(articles);
        table = Open();
        ASSERT_TRUE(table);
    }
    ArticlePrintoutData Data(std::vector<uint32_t> rows, std::vector<std::string> fields) const {
        return {table.get(), std::move(rows), std::move(fields), PrintedAt};
    }
    // The PDF written to a file and read back page by page.
    QStringList PrintedPages(const ArticlePrintoutData& data, int* pdfPages = nullptr) {
        const QByteArray pdf = ArticlePrintoutPdf(data);
        folder.Write("list.pdf", pdf.toStdString());
        const QString path = QString::fromStdString(folder.File("list.pdf"));
        if (pdfPages) *pdfPages = PdfPageCount(path);
        return PdfPageTexts(path);
    }
    void SetUp() override {
        if (PdfToolsMissing()) GTEST_SKIP() << "pdftotext/pdfinfo (poppler-utils) not installed";
    }

    std::unique_ptr<ArticleTable> table;
};

// 120 rows in the view's order (last record first), four columns chosen:
// several pages, the title on the first, the header and the page number on
// each, the count on the last alone, every row once and in order.
TEST_F(ArticlePrintout, PagesBandsAndRowsReadBack) {
    WriteArticles(120);
    std::vector<uint32_t> rows;
    for (uint32_t record = 120; record-- > 0;)
        rows.push_back(record);
    const auto data = Data(rows, {"NAME", "PRICE", "STOCK_QTY", "BAR_CODE"});

    int pdfPages = 0;
    const QStringList pages = PrintedPages(data, &pdfPages);
    ASSERT_GE(pdfPages, 3);
    ASSERT_EQ(pages.size(), pdfPages);
    QPdfWriter writer(QString::fromStdString(folder.File("again.pdf")));
    writer.setPageLayout(ArticlePrintoutLayout());
    EXPECT_EQ(PaintArticlePrintout(writer, data), pdfPages);

    for (int page = 1; page <= pdfPages; ++page) {
        const QString& text = pages[page - 1];
        EXPECT_EQ(text.contains("RAPPORTO DEGLI ARTICOLI"), page == 1) << page;
        EXPECT_EQ(text.contains("10:20:30"), page == 1) << page;
        const QRegularExpression number(QString("\\b%1\\s*/\\s*%2\\b").arg(page).arg(pdfPages));
        EXPECT_TRUE(number.match(text).hasMatch()) << page;
        const QRegularExpression header("NAME\\s+PRICE\\s+STOCK_QTY\\s+BAR_CODE");
        EXPECT_TRUE(header.match(text).hasMatch()) << page << "\n" << text.toStdString();
        const auto summary = Summary.match(text);
        EXPECT_EQ(summary.hasMatch(), page == pdfPages) << page;
        if (summary.hasMatch()) {
            EXPECT_EQ(summary.captured(1), "120");
        }
    }
    const QString all = pages.join('\f');
    qsizetype from = 0;
    for (int n = 120; n >= 1; --n) {
        const QRegularExpression row(
            QString("%1\\s+%2\\s+%3\\.000\\s+%4\\b").arg(Name(n)).arg(10 * n).arg(n).arg(1000 + n));
        const auto found = row.match(all, from);
        ASSERT_TRUE(found.hasMatch()) << "row of article " << n;
        EXPECT_EQ(all.count(Name(n)), 1) << n;
        from = found.capturedEnd();
    }
}

// The vertical rules that run down most of a page, as the x of each (in
// millimetres from the page's left edge): a framed column gives two, its
// left and right sides. Text never makes one, rows being apart.
std::vector<double> VerticalRules(const QImage& page) {
    constexpr int Dpi = 100;
    std::vector<double> rules;
    bool inRule = false;
    for (int x = 0; x < page.width(); ++x) {
        int dark = 0;
        for (int y = 0; y < page.height(); ++y)
            dark += qGray(page.pixel(x, y)) < 128;
        const bool rule = dark > page.height() * 6 / 10;
        if (rule && !inRule) rules.push_back(x * 25.4 / Dpi);
        inRule = rule;
    }
    return rules;
}

// Around a full first page: the count goes below the last rows while there
// is room for it, else on a page of its own; no row is lost or repeated.
TEST_F(ArticlePrintout, SummaryMovesToAPageOfItsOwnWhenTheLastPageIsFull) {
    WriteArticles(200);
    std::vector<uint32_t> all(200);
    for (uint32_t record = 0; record < all.size(); ++record)
        all[record] = record;
    const std::vector<std::string> fields = {"NAME", "PRICE", "STOCK_QTY"};
    const int firstPageRows =
        static_cast<int>(PrintedPages(Data(all, fields)).front().count("ARTICLE "));
    ASSERT_GT(firstPageRows, 10);
    bool summaryAlone = false;
    for (int rows = firstPageRows - 3; rows <= firstPageRows + 1; ++rows) {
        const auto data = Data({all.begin(), all.begin() + rows}, fields);
        const QStringList pages = PrintedPages(data);
        ASSERT_FALSE(pages.isEmpty()) << rows;
        for (qsizetype page = 0; page + 1 < pages.size(); ++page)
            EXPECT_FALSE(Summary.match(pages[page]).hasMatch()) << rows;
        EXPECT_EQ(Summary.match(pages.back()).captured(1), QString::number(rows));
        const QString text = pages.join('\f');
        EXPECT_EQ(text.count("ARTICLE "), rows);
        EXPECT_TRUE(text.contains(Name(rows)) && !text.contains(Name(rows + 1))) << rows;
        EXPECT_EQ(pages.front().count("ARTICLE "), std::min(rows, firstPageRows)) << rows;
        EXPECT_LE(pages.size(), 2) << rows;
        summaryAlone = summaryAlone || !pages.back().contains("ARTICLE ");
    }
    EXPECT_TRUE(summaryAlone) << "no count of rows tried fills the page up to the summary";
}

// Slots 1 and 2 print plain, each used slot from 3 on framed from the
// header down its rows; free slots print no frame.
TEST_F(ArticlePrintout, SlotsFromThreeOnAreFramed) {
    WriteArticles(120);
    std::vector<uint32_t> rows(120);
    for (uint32_t record = 0; record < rows.size(); ++record)
        rows[record] = record;
    const struct {
        std::vector<std::string> fields;
        std::size_t framed;
    } cases[] = {
        {{"NAME", "PRICE"}, 0},
        {{"NAME", "PRICE", "STOCK_QTY"}, 1},
        {{"BAR_CODE", "NAME", "PRICE", "SOLD_QTY", "STOCK_QTY"}, 3},
        {{"BAR_CODE", "NAME", "PRICE", "SOLD_QTY", "SOLD_AMT", "STOCK_QTY", "MIN_STOCK"}, 5},
    };
    for (const auto& c : cases) {
        folder.Write("framed.pdf", ArticlePrintoutPdf(Data(rows, c.fields)).toStdString());
        const QImage page = PdfPageImage(QString::fromStdString(folder.File("framed.pdf")), 1, 100,
                                         QString::fromStdString(folder.File("framed")));
        ASSERT_FALSE(page.isNull());
        const std::vector<double> rules = VerticalRules(page);
        ASSERT_EQ(rules.size(), 2 * c.framed) << c.fields.size() << " fields";
        // Within the margins, and right of the two plain columns.
        for (double x : rules) {
            EXPECT_GT(x, 10.0 + 2 * 14.0) << c.fields.size() << " fields";
            EXPECT_LT(x, 210.0 - 10.0 + 0.5) << c.fields.size() << " fields";
        }
    }
}

// The table's own code page decides what a byte shows as.
TEST_F(ArticlePrintout, TextDecodedFromTheTablesCodePage) {
    TableShape shape;
    shape.codePage = 0x02; // IBM850
    WriteTable({{.code = "1", .name = "CAF\x82 NOIR"},
                {.code = "2", .name = "ESPRESSO"},
                {.code = "3", .name = "GR\x9A\xE1"}},
               shape);
    table = Open();
    ASSERT_TRUE(table);
    const QStringList pages = PrintedPages(Data({0, 1, 2}, {"BAR_CODE", "NAME", "PRICE"}));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QString::fromUtf8("CAFé NOIR"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains(QString::fromUtf8("GRÜß"))) << pages[0].toStdString();
}

// Records deleted since the view was built, or past the table's end, are
// not printed and not counted; a field the table lacks prints an empty column.
TEST_F(ArticlePrintout, RowsNoLongerInTheTableAreLeftOut) {
    WriteArticles(5);
    ASSERT_FALSE(table->Delete(2).has_value());
    const auto data = Data({0, 1, 2, 3, 4, 4000}, {"NAME", "NOT_THERE", "PRICE"});
    EXPECT_EQ(ArticlePrintoutRowCount(data), 4u);
    const QStringList pages = PrintedPages(data);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_FALSE(pages[0].contains(Name(3)));
    for (int n : {1, 2, 4, 5})
        EXPECT_TRUE(pages[0].contains(Name(n))) << n;
    EXPECT_TRUE(pages[0].contains("NOT_THERE"));
    EXPECT_EQ(Summary.match(pages[0]).captured(1), "4");
}

// A view with nothing to print gives no page: no PDF, nothing painted, a
// preview without pages and nothing to save.
TEST_F(ArticlePrintout, EmptyViewPrintsNothing) {
    WriteArticles(3);
    ASSERT_FALSE(table->Delete(1).has_value());
    const std::vector<std::string> fields = {"NAME", "PRICE", "STOCK_QTY"};
    const ArticlePrintoutData views[] = {
        Data({}, fields), Data({1}, fields), {nullptr, {0, 1}, fields, PrintedAt}};
    for (const ArticlePrintoutData& data : views) {
        EXPECT_TRUE(ArticlePrintoutPdf(data).isEmpty());
        QPdfWriter writer(QString::fromStdString(folder.File("none.pdf")));
        EXPECT_EQ(PaintArticlePrintout(writer, data), 0);
        ArticlePrintoutPreview preview(data);
        auto* pages = preview.findChild<QPrintPreviewWidget*>();
        ASSERT_NE(pages, nullptr);
        pages->updatePreview();
        EXPECT_EQ(pages->pageCount(), 0);
        EXPECT_FALSE(preview.SaveAsPdfAction()->isEnabled());
        EXPECT_TRUE(preview.SaveAsPdf(QString::fromStdString(folder.File("none2.pdf"))));
        EXPECT_FALSE(folder.Exists("none2.pdf"));
    }
}

// The preview shows the printout's pages on an A4 printer and saves the
// same document as PDF, replacing a previous file whole.
TEST_F(ArticlePrintout, PreviewShowsThePagesAndSavesThePdf) {
    WriteArticles(80);
    std::vector<uint32_t> rows(80);
    for (uint32_t record = 0; record < rows.size(); ++record)
        rows[record] = record;
    const auto data =
        Data(rows, {"BAR_CODE", "NAME", "PRICE", "STOCK_QTY", "SOLD_QTY", "SOLD_AMT", "MIN_STOCK"});
    ArticlePrintoutPreview preview(data);
    auto* widget = preview.findChild<QPrintPreviewWidget*>();
    ASSERT_NE(widget, nullptr);
    widget->updatePreview();
    EXPECT_GE(widget->pageCount(), 2);
    ASSERT_TRUE(preview.SaveAsPdfAction()->isEnabled());
    EXPECT_EQ(preview.SaveAsPdfAction()->text(), "Save as PDF");
    auto* tools = preview.findChild<QToolBar*>();
    ASSERT_NE(tools, nullptr);
    EXPECT_TRUE(tools->actions().contains(preview.SaveAsPdfAction()));

    folder.Write("saved.pdf", "an older file");
    const QString path = QString::fromStdString(folder.File("saved.pdf"));
    const auto error = preview.SaveAsPdf(path);
    ASSERT_FALSE(error) << error->Describe();
    EXPECT_EQ(PdfPageCount(path), widget->pageCount());
    const QStringList pages = PdfPageTexts(path);
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_EQ(Summary.match(pages.back()).captured(1), "80");
    EXPECT_TRUE(QRegularExpression("SOLD_QTY\\s+SOLD_AMT\\s+MIN_STOCK").match(pages[0]).hasMatch());
    // Only the table and its journal beside the PDF: no temporary left.
    EXPECT_EQ(folder.EntryCount(), 3u);

    const auto refused = preview.SaveAsPdf(QString::fromStdString(folder.File("no/such/x.pdf")));
    EXPECT_TRUE(refused);
}

// "Save as PDF" offers "Articles.pdf" in the table's folder and adds the
// extension to a name typed without one.
TEST_F(ArticlePrintout, SaveAsPdfAsksForTheFile) {
    WriteArticles(5);
    const auto data = Data({0, 1, 2, 3, 4}, {"NAME", "PRICE", "STOCK_QTY"});
    QString offered;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(window);
            if (!dialog || !dialog->isVisible()) continue;
            answer.stop();
            offered = dialog->selectedFiles().value(0);
            // The name typed, as the operator would.
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            if (!name) {
                ADD_FAILURE() << "the file dialog has no name field";
                static_cast<QDialog*>(dialog)->reject();
                return;
            }
            name->setText("list");
            static_cast<QDialog*>(dialog)->accept();
            return;
        }
    });
    answer.start(10);
    EXPECT_TRUE(AskAndSaveArticlePrintoutPdf(nullptr, data));
    EXPECT_EQ(offered, QString::fromStdString(folder.File("Articles.pdf")));
    EXPECT_FALSE(folder.Exists("list"));
    ASSERT_TRUE(folder.Exists("list.pdf"));
    const QStringList pages = PdfPageTexts(QString::fromStdString(folder.File("list.pdf")));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(Summary.match(pages[0]).captured(1), "5");
}

} // namespace
