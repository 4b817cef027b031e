// The article tab as the operator uses it: loading a table, the two modes,
// the print selection on the grid's titles, the filter box, edits in the
// grid and the CSV of the browse view.
#include "WindowFixture.h"

#include "ArticleGrid.h"
#include "ArticleGridModel.h"
#include "ArticlesTab.h"
#include "DbfBuilder.h"
#include "MdxBuilder.h"
#include "articles/ArticleFields.h"
#include "audit/AuditTrail.h"
#include "backup/StationBackup.h"
#include "browse/ArticleBrowser.h"
#include "history/HistoryStore.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

std::string Text(const QString& s) {
    return s.toStdString();
}

class ArticleTabFixture : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        folder.Write("shop.dbf",
                     BuildArticleDbf({
                         {.code = "123",
                          .name = "Coffee",
                          .price = "1500",
                          .stockQty = "8.000",
                          .minStock = "10.00"},
                         {.code = "42", .name = "Apples", .price = "250", .soldQty = "4.500"},
                         {.code = "555", .name = "Cups", .price = "2400"},
                     }));
    }

    // File > Load Database, choosing the fixture's table.
    void LoadTable() {
        ui.WillChoose(folder.File("shop.dbf"));
        form1->Action("LoadDatabase")->trigger();
        ASSERT_TRUE(ui.fileAnswers.empty()) << "the file dialog was not asked";
        ASSERT_TRUE(tab()->HasTable());
    }

    ArticlesTab* tab() const { return form1->Articles(); }
    ArticleGrid* grid() const { return tab()->Grid(); }
    std::string Title(int column) const {
        return Text(grid()->model()->headerData(column, Qt::Horizontal).toString());
    }
    std::string Cell(int row, int column) const {
        return Text(grid()->model()->index(row, column).data().toString());
    }
    std::vector<std::string> ColumnTexts(int column) const {
        std::vector<std::string> texts;
        for (int row = 0; row < grid()->model()->rowCount(); ++row)
            texts.push_back(Cell(row, column));
        return texts;
    }
    // A click on a column's title, where the operator clicks.
    void ClickTitle(int column) {
        QHeaderView* header = grid()->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + 4, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
    bool PrintEnabled() const { return form1->Action("Print1")->isEnabled(); }
};

TEST_F(ArticleTabFixture, LoadDatabaseShowsTheTabInBrowseModeAndKeepsTheChoice) {
    OpenWindows();
    const int index = form1->Tabs()->indexOf(tab());
    EXPECT_FALSE(form1->Tabs()->isTabVisible(index));
    EXPECT_FALSE(form1->Action("EditDataBase1")->isVisible());
    EXPECT_FALSE(form1->Action("Print1")->isVisible());
    EXPECT_TRUE(form1->Action("LoadDatabase")->isVisible());

    LoadTable();
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_EQ(ui.fileRequests[0].Filter, "Articles File (*.dbf)|*.dbf|All files (*.*)|*.*");
    EXPECT_TRUE(form1->Tabs()->isTabVisible(index));
    EXPECT_TRUE(form1->Action("EditDataBase1")->isVisible());
    EXPECT_TRUE(form1->Action("Print1")->isVisible());
    EXPECT_FALSE(PrintEnabled());
    EXPECT_EQ(tab()->Browser()->Mode(), BrowseMode::Browse);
    EXPECT_FALSE(tab()->SortFields()->isHidden());
    EXPECT_FALSE(tab()->Filter()->isHidden());
    EXPECT_TRUE(tab()->Indexes()->isHidden());
    EXPECT_TRUE(tab()->EditDone()->isHidden());
    EXPECT_EQ(Text(tab()->Filter()->itemText(1)), "STOCK_QTY<MIN_STOCK");
    // Browse layout, ordered by the bar code as text.
    EXPECT_EQ(Title(3), "SOLD_QTY");
    EXPECT_EQ(ColumnTexts(0), (std::vector<std::string>{"123", "42", "555"}));
    EXPECT_EQ(Cell(1, 3), "4.500");
    EXPECT_EQ(Text(tab()->RowCount()->text()), "3 articles");
    // The choice holds at the next start.
    EXPECT_NE(folder.Read("Default.txt").find("shop.dbf"), std::string::npos);
}

// A file that is no article table, chosen by mistake, leaves the table the
// registers sell from open and shown.
TEST_F(ArticleTabFixture, AFileThatDoesNotOpenLeavesTheOpenTableInPlace) {
    OpenWindows();
    LoadTable();
    folder.Write("notes.dbf", "not a table");
    ui.WillChoose(folder.File("notes.dbf"));
    form1->Action("LoadDatabase")->trigger();
    ASSERT_EQ(ui.infos.size(), 1u);
    EXPECT_NE(ui.infos[0].find("notes.dbf"), std::string::npos) << ui.infos[0];
    ASSERT_NE(station->Articles(), nullptr);
    EXPECT_EQ(station->Articles()->Path(), folder.File("shop.dbf"));
    EXPECT_TRUE(tab()->HasTable());
    EXPECT_EQ(grid()->model()->rowCount(), 3);
    EXPECT_NE(folder.Read("Default.txt").find("shop.dbf"), std::string::npos);
    // The same table chosen again opens again.
    ui.infos.clear();
    LoadTable();
    EXPECT_TRUE(ui.infos.empty());
    EXPECT_EQ(grid()->model()->rowCount(), 3);
}

TEST_F(ArticleTabFixture, TitleClicksChooseThePrintedColumns) {
    OpenWindows();
    LoadTable();
    // NAME, PRICE, STOCK_QTY (grid columns 1, 2, 5).
    ClickTitle(1);
    ClickTitle(2);
    EXPECT_FALSE(PrintEnabled());
    ClickTitle(5);
    EXPECT_EQ(Title(1), "NAME (1)");
    EXPECT_EQ(Title(2), "PRICE (2)");
    EXPECT_EQ(Title(5), "STOCK_QTY (3)");
    EXPECT_TRUE(PrintEnabled());
    EXPECT_EQ(grid()->model()->headerData(5, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>(),
              QBrush(Qt::blue));
    ClickTitle(2); // un-choosing PRICE
    EXPECT_EQ(Title(2), "PRICE");
    EXPECT_EQ(grid()->model()->headerData(2, Qt::Horizontal, Qt::BackgroundRole).value<QBrush>(),
              QBrush(QColor(0xC0, 0xC0, 0xC0)));
    EXPECT_EQ(Title(5), "STOCK_QTY (2)");
    EXPECT_FALSE(PrintEnabled());
    // The bar-code column is renumbered like any other.
    ClickTitle(0);
    ClickTitle(1);
    EXPECT_EQ(Title(5), "STOCK_QTY (1)");
    EXPECT_EQ(Title(0), "BAR_CODE (2)");
    // At most seven; an eighth click changes nothing.
    for (int column : {1, 2, 3, 4, 6, 7})
        ClickTitle(column);
    ASSERT_EQ(tab()->Selection().Count(), 7);
    ClickTitle(8);
    EXPECT_EQ(Title(8), "MAJOR_PLU");
    EXPECT_EQ(tab()->Selection().Count(), 7);
}

TEST_F(ArticleTabFixture, EditDataBaseClearsTheSelectionAndSwitchesTheControls) {
    OpenWindows();
    LoadTable();
    for (int column : {1, 2, 5})
        ClickTitle(column);
    ASSERT_TRUE(PrintEnabled());
    grid()->setCurrentIndex(grid()->model()->index(2, 0)); // "555"
    form1->Tabs()->setCurrentIndex(0);
    form1->Action("EditDataBase1")->trigger();
    EXPECT_EQ(form1->Tabs()->currentWidget(), tab());
    EXPECT_EQ(tab()->Browser()->Mode(), BrowseMode::Edit);
    EXPECT_FALSE(PrintEnabled());
    EXPECT_EQ(tab()->Selection().Count(), 0);
    EXPECT_TRUE(tab()->SortFields()->isHidden());
    EXPECT_TRUE(tab()->Filter()->isHidden());
    EXPECT_FALSE(tab()->Indexes()->isHidden());
    EXPECT_FALSE(tab()->EditDone()->isHidden());
    // Edit layout, the same article under the cursor.
    EXPECT_EQ(Title(3), "MAJOR");
    EXPECT_EQ(Cell(grid()->currentIndex().row(), 0), "555");
    // A second time does nothing; a title click in edit mode chooses nothing.
    form1->Action("EditDataBase1")->trigger();
    EXPECT_EQ(tab()->Browser()->Mode(), BrowseMode::Edit);
    ClickTitle(1);
    EXPECT_EQ(tab()->Selection().Count(), 0);
    // Edit Done: browse mode, standing on the same bar code.
    grid()->setCurrentIndex(grid()->model()->index(1, 0)); // "42"
    QTest::mouseClick(tab()->EditDone(), Qt::LeftButton);
    EXPECT_EQ(tab()->Browser()->Mode(), BrowseMode::Browse);
    EXPECT_EQ(Title(3), "SOLD_QTY");
    EXPECT_EQ(Cell(grid()->currentIndex().row(), 0), "42");
}

TEST_F(ArticleTabFixture, TheBarCodeIsReadOnlyAndOtherFieldsAreEditedInEditModeOnly) {
    OpenWindows();
    LoadTable();
    QAbstractItemModel* model = grid()->model();
    EXPECT_FALSE(model->flags(model->index(0, 2)) & Qt::ItemIsEditable);
    form1->Action("EditDataBase1")->trigger();
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model->flags(model->index(0, 2)) & Qt::ItemIsEditable);
    // A price that is not a number is refused with a message, nothing written.
    const std::string before = folder.Read("shop.dbf");
    EXPECT_FALSE(model->setData(model->index(0, 2), "12x", Qt::EditRole));
    ASSERT_EQ(ui.infos.size(), 1u);
    EXPECT_EQ(folder.Read("shop.dbf"), before);
}

// The first edit of an indexed field detaches the table's production index;
// the operator is told at once, and once.
TEST_F(ArticleTabFixture, AnEditThatDetachesTheIndexIsToldAtOnce) {
    TableShape shape;
    shape.mdxFlag = 1;
    folder.Write("shop.dbf",
                 BuildArticleDbf(
                     {{.code = "123", .name = "Coffee"}, {.code = "42", .name = "Apples"}}, shape));
    folder.Write("shop.mdx",
                 BuildMdx({{"BAR_CODE", "BAR_CODE", false}, {"NAME", "UPPER(NAME)", false}}));
    OpenWindows();
    LoadTable();
    form1->Action("EditDataBase1")->trigger();
    QAbstractItemModel* model = grid()->model();
    ASSERT_TRUE(model->setData(model->index(0, 2), "990", Qt::EditRole)); // PRICE: not indexed
    EXPECT_TRUE(ui.infos.empty());
    ASSERT_TRUE(model->setData(model->index(0, 1), "Espresso", Qt::EditRole)); // NAME
    ASSERT_EQ(ui.infos.size(), 1u);
    EXPECT_NE(ui.infos[0].find("shop.mdx is detached"), std::string::npos) << ui.infos[0];
    ASSERT_TRUE(model->setData(model->index(1, 1), "Pears", Qt::EditRole));
    EXPECT_EQ(ui.infos.size(), 1u);
}

// The operator types a price in the grid; before it is posted a register
// sells the article. Both reach the file: the edit writes only the price.
TEST_F(ArticleTabFixture, AnEditPostedAfterASaleOfTheSameRowKeepsTheSale) {
    OpenWindows();
    LoadTable();
    form1->Action("EditDataBase1")->trigger();
    const QModelIndex price = grid()->model()->index(0, 2); // "123", edit layout
    grid()->setCurrentIndex(price);
    grid()->edit(price);
    auto* editor = qobject_cast<QLineEdit*>(grid()->indexWidget(price));
    ASSERT_NE(editor, nullptr);
    editor->setText("1600");
    ArticleTable* table = station->Articles();
    const uint32_t record = *table->FindCode("123");
    ASSERT_TRUE(std::holds_alternative<SaleBooking>(table->BookSale(record, 2, 1)));
    form1->Refresh(); // the window's next turn
    tab()->Navigator()->ButtonAt(ArticleNavigator::Post)->click();
    station->CloseArticles();
    const std::string disk = folder.Read("shop.dbf");
    EXPECT_EQ(FieldOnDisk(disk, 0, PriceField), "1600");
    EXPECT_EQ(FieldOnDisk(disk, 0, SoldQtyField), "2.000");
    EXPECT_EQ(FieldOnDisk(disk, 0, SoldAmtField), "3000");
}

// A register scans a code the table does not know and the row is inserted
// while the operator types a price: the editor stays open on its article,
// which has moved down a row, and the price is posted to it.
TEST_F(ArticleTabFixture, AnOpenEditorKeepsItsRowWhenRowsAreInserted) {
    OpenWindows();
    LoadTable();
    form1->Action("EditDataBase1")->trigger();
    QAbstractItemModel* model = grid()->model();
    ASSERT_EQ(Cell(2, 0), "555");
    const QModelIndex price = model->index(2, 2);
    grid()->setCurrentIndex(price);
    grid()->edit(price);
    auto* editor = qobject_cast<QLineEdit*>(grid()->indexWidget(price));
    ASSERT_NE(editor, nullptr);
    editor->setText("2600");
    ASSERT_TRUE(std::holds_alternative<uint32_t>(station->Articles()->InsertArticle("100")));
    form1->Refresh(); // the window's next turn
    ASSERT_EQ(ColumnTexts(0), (std::vector<std::string>{"100", "123", "42", "555"}));
    const QModelIndex moved = model->index(3, 2);
    EXPECT_EQ(grid()->indexWidget(moved), editor) << "the editor is still open on 555";
    EXPECT_EQ(editor->text(), "2600");
    EXPECT_EQ(grid()->currentIndex(), moved);
    tab()->Navigator()->ButtonAt(ArticleNavigator::Post)->click();
    EXPECT_EQ(Cell(3, 2), "2600");
    EXPECT_EQ(Cell(0, 2), "0");
    EXPECT_TRUE(ui.infos.empty());
}

// Leaving edit mode hides the three flags of the browse view until its
// query is built again.
TEST_F(ArticleTabFixture, EditDoneHidesTheFlagsOfTheBrowseView) {
    OpenWindows();
    LoadTable();
    for (int column = 0; column < 11; ++column)
        EXPECT_FALSE(grid()->isColumnHidden(column)) << column;
    form1->Action("EditDataBase1")->trigger();
    for (int column = 0; column < 11; ++column)
        EXPECT_FALSE(grid()->isColumnHidden(column)) << column;
    QTest::mouseClick(tab()->EditDone(), Qt::LeftButton);
    for (int column = 0; column < 11; ++column)
        EXPECT_EQ(grid()->isColumnHidden(column), column >= 7 && column <= 9) << column;
    EXPECT_EQ(Title(7), "MAJOR");
    // A new sort field builds the query again, with every field.
    tab()->SortFields()->setCurrentIndex(1);
    emit tab()->SortFields()->activated(1);
    for (int column = 0; column < 11; ++column)
        EXPECT_FALSE(grid()->isColumnHidden(column)) << column;
}

// The navigator bar: moving in both modes, deleting in edit mode only and
// only after a Yes.
TEST_F(ArticleTabFixture, TheNavigatorMovesAndDeletesAfterAsking) {
    OpenWindows();
    LoadTable();
    ArticleNavigator* bar = tab()->Navigator();
    EXPECT_FALSE(bar->ButtonAt(ArticleNavigator::Delete)->isEnabled());
    bar->ButtonAt(ArticleNavigator::Last)->click();
    EXPECT_EQ(Cell(grid()->currentIndex().row(), 0), "555");
    bar->ButtonAt(ArticleNavigator::Prior)->click();
    EXPECT_EQ(Cell(grid()->currentIndex().row(), 0), "42");
    bar->ButtonAt(ArticleNavigator::First)->click();
    EXPECT_EQ(Cell(grid()->currentIndex().row(), 0), "123");

    form1->Action("EditDataBase1")->trigger();
    ASSERT_TRUE(bar->ButtonAt(ArticleNavigator::Delete)->isEnabled());
    bar->ButtonAt(ArticleNavigator::Next)->click(); // "42"
    ui.answers = {false};
    bar->ButtonAt(ArticleNavigator::Delete)->click();
    EXPECT_EQ(ui.questions, (std::vector<std::string>{"Delete record 42 ?"}));
    EXPECT_EQ(grid()->model()->rowCount(), 3);
    ui.answers = {true};
    bar->ButtonAt(ArticleNavigator::Delete)->click();
    EXPECT_EQ(ColumnTexts(0), (std::vector<std::string>{"123", "555"}));
    EXPECT_EQ(folder.Read("shop.dbf")[tab()->Browser()->Table().File().Header().HeaderLength +
                                      tab()->Browser()->Table().File().Header().RecordLength],
              '*');
}

TEST_F(ArticleTabFixture, SearchesMoveTheGridAndSayWhatWasNotFound) {
    OpenWindows();
    LoadTable();
    tab()->SearchText()->setText("00555");
    QTest::mouseClick(tab()->ByCode(), Qt::LeftButton);
    EXPECT_EQ(Cell(grid()->currentIndex().row(), 0), "555");
    tab()->SearchText()->setText("app");
    QTest::mouseClick(tab()->ByName(), Qt::LeftButton);
    EXPECT_EQ(Cell(grid()->currentIndex().row(), 0), "42");
    EXPECT_TRUE(ui.infos.empty());
    tab()->SearchText()->setText("777");
    QTest::mouseClick(tab()->ByCode(), Qt::LeftButton);
    EXPECT_EQ(ui.infos, (std::vector<std::string>{"Code 777 not found"}));
    EXPECT_TRUE(ui.questions.empty());
}

TEST_F(ArticleTabFixture, TheLowStockButtonAndTheFilterEntriesNarrowTheView) {
    OpenWindows();
    LoadTable();
    QTest::mouseClick(tab()->LowStock(), Qt::LeftButton);
    EXPECT_EQ(ColumnTexts(0), (std::vector<std::string>{"123"}));
    EXPECT_EQ(Text(tab()->RowCount()->text()), "1 articles");
    EXPECT_EQ(tab()->Filter()->currentIndex(), 1);
    // The Enter key on the entry "None" is a condition the engine refuses.
    tab()->Filter()->setCurrentIndex(0);
    QTest::keyClick(tab()->Filter()->lineEdit(), Qt::Key_Return);
    EXPECT_FALSE(tab()->Browser()->QueryOpen());
    EXPECT_EQ(grid()->model()->rowCount(), 0);
    ASSERT_EQ(ui.infos.size(), 1u) << ui.infos.back();
    EXPECT_NE(ui.infos[0].find("None"), std::string::npos) << ui.infos[0];
}

// A condition typed in the filter box runs on Enter; one that is more than a
// condition is refused and the table stays as it was.
TEST_F(ArticleTabFixture, TypedConditionsRunOnEnterAndCannotChangeTheTable) {
    OpenWindows();
    LoadTable();
    QLineEdit* typed = tab()->Filter()->lineEdit();
    typed->setText("PRICE>1000");
    QTest::keyClick(typed, Qt::Key_Return);
    EXPECT_EQ(ColumnTexts(0), (std::vector<std::string>{"123", "555"}));
    EXPECT_TRUE(ui.infos.empty());
    const std::string before = folder.Read("shop.dbf");
    for (const char* refused : {"1; delete from \"shop.dbf\"", "x) union select 1 --"}) {
        ui.infos.clear();
        typed->setText(refused);
        QTest::keyClick(typed, Qt::Key_Return);
        EXPECT_EQ(ui.infos.size(), 1u) << refused;
        EXPECT_FALSE(tab()->Browser()->QueryOpen()) << refused;
        EXPECT_EQ(grid()->model()->rowCount(), 0) << refused;
    }
    EXPECT_EQ(folder.Read("shop.dbf"), before);
    // A choice of the sort field rebuilds the view without the typed text.
    tab()->SortFields()->setCurrentIndex(2);
    emit tab()->SortFields()->activated(2);
    EXPECT_EQ(ColumnTexts(0), (std::vector<std::string>{"42", "123", "555"}));
}

TEST_F(ArticleTabFixture, TheCsvIsTheBrowseViewAsFilteredAndSorted) {
    OpenWindows();
    LoadTable();
    QTest::mouseClick(tab()->LowStock(), Qt::LeftButton);
    ASSERT_TRUE(tab()->ExportCsv(QString::fromStdString(folder.File("view.csv"))));
    EXPECT_EQ(folder.Read("view.csv"),
              "BAR_CODE,NAME,PRICE,SOLD_QTY,SOLD_AMT,STOCK_QTY,MIN_STOCK,MAJOR,MAJOR_PLU,"
              "INTERNAL,LINK\r\n"
              "123,Coffee,1500,0.000,0,8.000,10.00,1,F,F,0\r\n");
}

} // namespace

namespace {

// Load Database is in the audit trail, with the table chosen.
TEST_F(ArticleTabFixture, LoadDatabaseIsAudited) {
    AuditTrail trail(folder.Dir(), "window");
    Audit::Install(&trail);
    OpenWindows();
    LoadTable();
    Audit::Install(nullptr);
    const auto entries = std::get<std::vector<AuditEntry>>(trail.Log().Read());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Action, "load-database");
    EXPECT_EQ(entries[0].Details, folder.File("shop.dbf"));
}

// `vemo backup` cannot copy the table the window holds: the window takes the
// backup asked of it at its next second.
TEST_F(ArticleTabFixture, TheWindowTakesTheBackupAskedOfIt) {
    OpenWindows();
    LoadTable();
    TempFolder backups;
    ASSERT_FALSE(BackupHandover::Ask(folder.Dir(), backups.Dir()));
    std::optional<BackupOutcome> answer;
    ASSERT_TRUE(PumpUntil(
        [&] { return (answer = BackupHandover::TakeAnswer(folder.Dir())).has_value(); }, 5000));
    ASSERT_FALSE(answer->Error) << answer->Error->Describe();
    const auto members = std::get<std::vector<ArchiveMember>>(OpenBackup(answer->ArchivePath));
    ASSERT_FALSE(members.empty());
    EXPECT_EQ(members[0].Name, "articles/shop.dbf");
    EXPECT_EQ(members[0].Bytes, folder.Read("shop.dbf"));
}

} // namespace

// What the registers sell through the window goes into the sales history
// at the window's next turn, each booking once.
TEST_F(ArticleTabFixture, BookingsGoToTheSalesHistoryAtTheNextTurn) {
    OpenWindows();
    LoadTable();
    ArticleTable* table = station->Articles();
    ASSERT_TRUE(std::holds_alternative<SaleBooking>(table->BookSale(*table->FindCode("42"), 2, 1)));
    form1->Refresh();
    form1->Refresh();
    ASSERT_TRUE(
        std::holds_alternative<SaleBooking>(table->BookSale(*table->FindCode("123"), 1, 2)));
    form1->Refresh();
    auto opened = HistoryStore::Open(folder.File("history.sqlite"), HistoryStore::Mode::Read);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<HistoryStore>>(opened));
    auto& store = *std::get<std::unique_ptr<HistoryStore>>(opened);
    const auto rows = store.Run("SELECT ecr, code, qty FROM booking ORDER BY seq", {});
    ASSERT_TRUE(std::holds_alternative<ResultRows>(rows)) << std::get<std::string>(rows);
    std::vector<std::string> seen;
    for (const auto& row : std::get<ResultRows>(rows))
        seen.push_back(row[0].value_or("") + " " + row[1].value_or("") + " " + row[2].value_or(""));
    EXPECT_EQ(seen, (std::vector<std::string>{"1 42 2000", "2 123 1000"}));
}
