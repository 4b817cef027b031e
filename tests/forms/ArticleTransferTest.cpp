// The article table in and out from the window: File > Import Articles…
// with its preview, the undo, the price change on the article tab, and the
// tab's CSV read back by the import.
#include "WindowFixture.h"

#include "ArticleGrid.h"
#include "ArticlesTab.h"
#include "ChangePlanDialog.h"
#include "DbfBuilder.h"
#include "PdfText.h"
#include "RepriceDialog.h"
#include "ShelfLabelsPreview.h"
#include "StationInternals.h"
#include "TPluEditForm.h"
#include "engine/Station.h"
#include "engine/StationState.h"
#include "engine/programming/ConfigureCommands.h"
#include "transfer/TransferCommands.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <algorithm>

namespace {

// Opens the main window over a folder holding shop.dbf, whose records 0, 1 and 2 are Coffee (bar
// code 123, price 1500), Apples (42, 250) and Cups (555, 2400); Text(row, 2) in the tests reads
// that price.
class ArticleTransferFixture : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        folder.Write("shop.dbf",
                     BuildArticleDbf({{.code = "123", .name = "Coffee", .price = "1500"},
                                      {.code = "42", .name = "Apples", .price = "250"},
                                      {.code = "555", .name = "Cups", .price = "2400"}}));
    }
    void LoadTable() {
        // The scripted ui answers the next file dialog with this path, so LoadDatabase opens
        // shop.dbf without an operator.
        ui.WillChoose(folder.File("shop.dbf"));
        form1->Action("LoadDatabase")->trigger();
        ASSERT_TRUE(tab()->HasTable());
    }
    ArticlesTab* tab() const { return form1->Articles(); }
    ArticleTable& table() const { return *station->Articles(); }
    // Counts the rows the grid's model shows, which follows the view rather than the table itself.
    int GridRows() const { return tab()->Grid()->model()->rowCount(); }

    // Each dialog the tab opens goes to the next of these instead of the operator.
    std::vector<std::function<int(QDialog&)>> dialogs;
    // Dialogs are answered in the order they are queued: each takes the front script and its
    // return value stands for the dialog's result, and a dialog with no script left fails the test
    // and is rejected.
    void RunDialogsFromScript() {
        tab()->SetDialogRunner([this](QDialog& dialog) {
            if (dialogs.empty()) {
                ADD_FAILURE() << "an unexpected dialog";
                return int(QDialog::Rejected);
            }
            auto next = std::move(dialogs.front());
            dialogs.erase(dialogs.begin());
            return next(dialog);
        });
    }
};

TEST_F(ArticleTransferFixture, AnImportIsPreviewedThenAppliedFromTheFileMenu) {
    OpenWindows();
    // The import action only shows once a table is loaded.
    EXPECT_FALSE(form1->Action("ImportArticles")->isVisible());
    LoadTable();
    EXPECT_TRUE(form1->Action("ImportArticles")->isVisible());
    RunDialogsFromScript();
    // Semicolon-separated with an unknown COLOUR column: 123 changes from 1500 to 1600, 42 stays
    // at 250 and 777 is new.
    folder.Write("in.csv", "BAR_CODE;NAME;PRICE;COLOUR\n123;Coffee;1600;brown\n42;Apples;250;\n"
                           "777;Tea;300;\n");
    ui.WillChoose(folder.File("in.csv"));
    std::string summary;
    int listed = 0;
    dialogs.push_back([&](QDialog& dialog) {
        auto& preview = dynamic_cast<ChangePlanDialog&>(dialog);
        summary = preview.Summary()->text().toStdString();
        listed = preview.Rows()->rowCount();
        EXPECT_TRUE(preview.SkipRefused()->isHidden());
        preview.ApplyButton()->click();
        return preview.result();
    });
    form1->Action("ImportArticles")->trigger();
    EXPECT_NE(summary.find("separator \";\""), std::string::npos) << summary;
    EXPECT_NE(summary.find("Columns left out: COLOUR"), std::string::npos) << summary;
    EXPECT_NE(summary.find("New: 1   Changed: 1   Unchanged: 1   Refused: 0"), std::string::npos)
        << summary;
    // Only the new and the changed rows are listed, so the unchanged Apples row leaves two.
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(table().Text(0, 2), "1600");
    // The view is built again: the new article is in the grid.
    EXPECT_EQ(GridRows(), 4);

    // Answers yes to the confirmation the undo asks for.
    ui.answers.push_back(true);
    form1->Action("UndoImport")->trigger();
    EXPECT_EQ(table().Text(0, 2), "1500");
    EXPECT_FALSE(table().FindCode("777"));
    EXPECT_EQ(GridRows(), 3);
    ASSERT_FALSE(ui.infos.empty());
    // The undo restores Coffee's price and deletes the row added for 777.
    EXPECT_NE(ui.infos.back().find("Undone: 1 rows as they were, 1 new rows deleted"),
              std::string::npos);
}

TEST_F(ArticleTransferFixture, ALargeImportAndItsUndoShowInTheEditView) {
    OpenWindows();
    LoadTable();
    form1->Action("EditDataBase1")->trigger();
    RunDialogsFromScript();
    // A hundred new bar codes, 9000 to 9099, so the grid grows from 3 to 103 rows.
    std::string csv = "BAR_CODE,NAME,PRICE\n";
    for (int n = 0; n < 100; ++n)
        csv += std::to_string(9000 + n) + ",Item,1\n";
    folder.Write("in.csv", csv);
    dialogs.push_back([](QDialog& dialog) {
        dynamic_cast<ChangePlanDialog&>(dialog).ApplyButton()->click();
        return dialog.result();
    });
    ASSERT_TRUE(tab()->ImportFile(folder.File("in.csv")));
    EXPECT_EQ(GridRows(), 103);
    ui.answers.push_back(true);
    form1->Action("UndoImport")->trigger();
    EXPECT_EQ(GridRows(), 3);
}

TEST_F(ArticleTransferFixture, RefusedRowsKeepApplyOffUntilTheyAreSkipped) {
    OpenWindows();
    LoadTable();
    // 000 is refused because a bar code needs a digit from 1 to 9, while 123 would change to 1600.
    folder.Write("in.csv", "BAR_CODE,PRICE\n123,1600\n000,5\n");
    auto plan = PreviewImportFile(table(), folder.File("in.csv"));
    ASSERT_TRUE(std::holds_alternative<ChangePlan>(plan));
    ChangePlanDialog dialog(std::get<ChangePlan>(plan), table(), ui);
    EXPECT_FALSE(dialog.ApplyButton()->isEnabled());
    // Row 1 of the preview is the refused line: column 0 holds its status and column 3 the reason.
    EXPECT_EQ(dialog.Rows()->item(1, 0)->text(), "refused");
    EXPECT_NE(dialog.Rows()->item(1, 3)->text().toStdString().find("no digit 1 to 9"),
              std::string::npos);
    // Apply does nothing while a refused row is still in the plan, so the price stays 1500.
    dialog.Apply();
    EXPECT_EQ(table().Text(0, 2), "1500");
    // Ticking the skip box drops the refused row and enables Apply, which then changes only 123.
    dialog.SkipRefused()->setChecked(true);
    EXPECT_TRUE(dialog.ApplyButton()->isEnabled());
    dialog.ApplyButton()->click();
    EXPECT_TRUE(dialog.Applied());
    EXPECT_EQ(table().Text(0, 2), "1600");
}

TEST_F(ArticleTransferFixture, APriceChangeOfTheFilteredRows) {
    OpenWindows();
    LoadTable();
    RunDialogsFromScript();
    QLineEdit* typed = tab()->Filter()->lineEdit();
    // The filter text is handed to the reprice dialog as its condition.
    typed->setText("PRICE>1000");
    dialogs.push_back([](QDialog& dialog) {
        auto& ask = dynamic_cast<RepriceDialog&>(dialog);
        EXPECT_EQ(ask.Where()->text(), "PRICE>1000");
        // With the first kind of change, an amount of 10 and rounding to 9, the expected values
        // are 1500 to 1649 and 2400 to 2639, while 250 is outside the filter and is left alone.
        ask.Change()->setCurrentIndex(0);
        ask.Amount()->setText("10");
        ask.RoundTo()->setText("9");
        ask.findChild<QPushButton*>("Preview")->click();
        return ask.result();
    });
    std::string listed;
    dialogs.push_back([&](QDialog& dialog) {
        auto& preview = dynamic_cast<ChangePlanDialog&>(dialog);
        listed = preview.Rows()->item(0, 3)->text().toStdString();
        preview.ApplyButton()->click();
        return preview.result();
    });
    tab()->Reprice()->click();
    EXPECT_EQ(listed, "PRICE 1500 \u2192 1649");
    EXPECT_EQ(table().Text(0, 2), "1649");
    EXPECT_EQ(table().Text(1, 2), "250");
    EXPECT_EQ(table().Text(2, 2), "2639");
}

// The registers sell Coffee as PLU 7 (its bar code, padded as a register
// keeps it) and Cups as PLU 8: the new prices go to those PLUs, and the
// Configure of PLU prices opens its selection of registers.
TEST_F(ArticleTransferFixture, APriceChangeCarriedToTheRegistersPlus) {
    OpenWindows();
    LoadTable();
    // PLU 7 keeps the bar code as "00123" and still matches article 123, while PLU 8's bar code
    // 999 matches no article, so its price 700 must stay.
    station->image().Plus[7] = {.Descr = "COFFEE", .Price = 1500, .BarCode = "00123"};
    station->image().Plus[8] = {.Descr = "TEA", .Price = 700, .BarCode = "999"};
    RunDialogsFromScript();
    dialogs.push_back([](QDialog& dialog) {
        auto& ask = dynamic_cast<RepriceDialog&>(dialog);
        ask.Where()->setText("PRICE>1000");
        ask.Change()->setCurrentIndex(0);
        ask.Amount()->setText("10");
        ask.RoundTo()->setText("9");
        ask.findChild<QPushButton*>("Preview")->click();
        return ask.result();
    });
    dialogs.push_back([&](QDialog& dialog) {
        auto& preview = dynamic_cast<ChangePlanDialog&>(dialog);
        preview.ApplyButton()->click();
        return preview.result();
    });
    // Answers yes when the station asks whether to carry the new prices.
    ui.answers.push_back(true); // carry the prices
    // The image's change counter is kept so the test can see the carry marked the image changed.
    const uint64_t imageBefore = station->Changes().image;
    tab()->Reprice()->click();
    ASSERT_FALSE(ui.questions.empty());
    EXPECT_EQ(ui.questions.back(),
              "Carry the new prices to the registers' PLUs with the same bar codes ?");
    EXPECT_EQ(station->image().Plus[7].Price, 1649);
    EXPECT_EQ(station->image().Plus[8].Price, 700);
    EXPECT_NE(station->Changes().image, imageBefore);
    // The carry leaves the selection of registers open with ConfigurePluPrices as the next command
    // to run.
    EXPECT_TRUE(station->selection().Visible());
    EXPECT_EQ(station->NextCommand(), Command::ConfigurePluPrices);
}

// A price typed on the PLU form and not yet left goes in before the carried
// prices, as it does before a Configure chosen from the menu: the run sends
// the carried price, and a wrong typed value stops the carry.
TEST_F(ArticleTransferFixture, ACarryTakesTheTypedPricesFirst) {
    // typed is what is left in the PLU price field; carried tells whether the carry should go
    // ahead with it.
    struct Case {
        const char* typed;
        bool carried;
    };
    // Each case opens its own windows and tears them down at the end of the loop, and infos and
    // answers are cleared so the next case sees only its own messages.
    for (const Case c : {Case{"999", true}, Case{"12a", false}}) {
        SCOPED_TRACE(c.typed);
        OpenWindows();
        LoadTable();
        station->image().Model.PluCount = 100;
        station->image().Plus[7] = {.Descr = "COFFEE", .Price = 1500, .BarCode = "00123"};
        form1->Action("Plu1")->trigger();
        QWidget* price = form1->PluEditForm()->Field(7, 2);
        // A focus-in event puts the price field into editing, so the text set next is a value
        // typed and not yet left.
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(price, &in);
        static_cast<QLineEdit*>(price)->setText(c.typed);
        RunDialogsFromScript();
        dialogs.push_back([](QDialog& dialog) {
            auto& ask = dynamic_cast<RepriceDialog&>(dialog);
            ask.Where()->setText("PRICE>1000");
            ask.Change()->setCurrentIndex(0);
            ask.Amount()->setText("10");
            ask.RoundTo()->setText("9");
            ask.findChild<QPushButton*>("Preview")->click();
            return ask.result();
        });
        dialogs.push_back([](QDialog& dialog) {
            auto& preview = dynamic_cast<ChangePlanDialog&>(dialog);
            preview.ApplyButton()->click();
            return preview.result();
        });
        ui.answers.push_back(true); // carry the prices
        tab()->Reprice()->click();
        form1->Refresh();
        // "12a" does not read as a price, so the station reports "Wrong data" and drops the carry.
        const bool wrongData =
            std::find(ui.infos.begin(), ui.infos.end(), "Wrong data") != ui.infos.end();
        if (c.carried) {
            EXPECT_FALSE(wrongData);
            EXPECT_EQ(station->image().Plus[7].Price, 1649);
            EXPECT_EQ(station->NextCommand(), Command::ConfigurePluPrices);
            // The run starts: what it sends is the image.
            StationInternals::Of(*station).progActive = true;
            form1->Refresh();
            EXPECT_EQ(station->image().Plus[7].Price, 1649) << "the typed price went in last";
            StationInternals::Of(*station).progActive = false;
        } else {
            EXPECT_TRUE(wrongData);
            EXPECT_FALSE(station->selection().Visible());
            // Zero here means no command is queued after the refused carry.
            EXPECT_EQ(station->NextCommand(), 0);
            EXPECT_EQ(station->image().Plus[7].Price, 1500);
        }
        TearDown();
        ui.infos.clear();
        ui.answers.clear();
    }
}

TEST_F(ArticleTransferFixture, ShelfLabelsOfTheViewInAPreviewAndAsPdf) {
    OpenWindows();
    LoadTable();
    EXPECT_TRUE(form1->Action("PrintShelfLabels")->isVisible());
    RunDialogsFromScript();
    QLineEdit* typed = tab()->Filter()->lineEdit();
    typed->setText("PRICE>1000");
    // Return applies the filter to the view, so only Coffee and Cups are left for labels.
    QTest::keyClick(typed, Qt::Key_Return);
    dialogs.push_back([](QDialog& dialog) {
        auto& ask = dynamic_cast<QInputDialog&>(dialog);
        // The layout is read as columns x rows; "4x10" is accepted.
        ask.setTextValue("4x10");
        return int(QDialog::Accepted);
    });
    std::size_t labels = 0;
    std::string saved;
    QStringList printed;
    dialogs.push_back([&](QDialog& dialog) {
        auto& preview = dynamic_cast<ShelfLabelsPreview&>(dialog);
        for (const LabelPage& page : preview.Pages())
            labels += page.Frames.size();
        // What the preview and the paper get.
        const QString paper = QString::fromStdString(folder.File("paper.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(paper);
        PaintLabelPages(printer, preview.Pages());
        if (!PdfToolsMissing()) printed = PdfPageTexts(paper);
        // SaveAsPdf gives no value on success; the file is then read back raw.
        EXPECT_FALSE(preview.SaveAsPdf(QString::fromStdString(folder.File("labels.pdf"))));
        saved = folder.Read("labels.pdf");
        // Rejecting closes the preview without printing.
        return int(QDialog::Rejected);
    });
    form1->Action("PrintShelfLabels")->trigger();
    EXPECT_EQ(labels, 2u); // Coffee and Cups, as the view shows them
    EXPECT_TRUE(saved.starts_with("%PDF-"));
    // The raw PDF holds the article name as a literal string.
    EXPECT_NE(saved.find("(Coffee)"), std::string::npos);
    if (!PdfToolsMissing()) {
        ASSERT_EQ(printed.size(), 1);
        EXPECT_TRUE(printed[0].contains("Coffee")) << printed[0].toStdString();
        // Cups' price 2400 prints as "24.00".
        EXPECT_TRUE(printed[0].contains("24.00")) << printed[0].toStdString();
    }

    // A layout that does not read is told, and nothing is shown.
    dialogs.push_back([](QDialog& dialog) {
        // "3 by 8" does not read as columns x rows, so the station says so and opens no preview.
        dynamic_cast<QInputDialog&>(dialog).setTextValue("3 by 8");
        return int(QDialog::Accepted);
    });
    form1->Action("PrintShelfLabels")->trigger();
    ASSERT_FALSE(ui.infos.empty());
    EXPECT_NE(ui.infos.back().find("columns x rows"), std::string::npos);
}

TEST_F(ArticleTransferFixture, TheTabsCsvImportedBackChangesNothing) {
    OpenWindows();
    LoadTable();
    ASSERT_TRUE(tab()->ExportCsv(QString::fromStdString(folder.File("view.csv"))));
    auto plan = PreviewImportFile(table(), folder.File("view.csv"));
    ASSERT_TRUE(std::holds_alternative<ChangePlan>(plan));
    // All three articles come back Unchanged, so the tab's CSV reads back without changing
    // anything in the table.
    EXPECT_EQ(std::get<ChangePlan>(plan).Count(PlanStatus::Unchanged), 3u);
}

} // namespace
