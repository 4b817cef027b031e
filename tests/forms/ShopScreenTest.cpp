// The window on the screens shops have, 1024 x 768 and 1366 x 768: it opens
// to fit, the report text has most of its tab, the article grid shows whole
// bar codes. With VEMO_SCREENSHOT_DIR set, every tab and form is also saved
// there as a PNG, to be looked at.
#include "WindowFixture.h"

#include "ArticleGrid.h"
#include "ArticlesTab.h"
#include "DbfBuilder.h"
#include "HourlyChart.h"
#include "ReportsTab.h"
#include "SampleImage.h"
#include "TDeptEditForm.h"
#include "TEcrTypeForm.h"
#include "TKeyboardForm.h"
#include "TMsgEditForm.h"
#include "TOptEditForm.h"
#include "TPluEditForm.h"
#include "TTendEditForm.h"
#include "TVatEditForm.h"
#include "WindowPlacement.h"
#include "engine/StationState.h"

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

namespace {

struct ShopScreen {
    const char* name;
    QSize size;
};
const ShopScreen kScreens[] = {{"1024x768", {1024, 768}}, {"1366x768", {1366, 768}}};

// The widest bar code the registers take.
const QString kBarCode = "8001234567895";

class ShopScreenTest : public WindowFixture, public ::testing::WithParamInterface<int> {
  protected:
    const ShopScreen& Screen() const { return kScreens[GetParam()]; }
    QRect Available() const { return QRect(QPoint(0, 0), Screen().size); }

    void Open() {
        folder.Write("shop.dbf",
                     BuildArticleDbf({
                         {.code = "8001234567895", .name = "Caffe macinato 250g", .price = "329"},
                         {.code = "8009876543210", .name = "Latte intero 1l", .price = "145"},
                         {.code = "42", .name = "Mele", .price = "250", .soldQty = "4.500"},
                     }));
        OpenWindows();
        form1->setGeometry(WindowPlacement::Fitting(Available()));
        auto image = SampleImage();
        image->Model.CurrenciesEnabled = true;
        station->image() = *image;
        ++StationInternals::Of(*station).imageRevision;
        form1->Refresh();
    }

    // A totals report with sales in the shop's hours, as a read leaves it.
    void ShowTotalsReport() {
        Report report;
        report.Title = "T O T A L   S A L E S";
        report.Lines.push_back("   T O T A L   S A L E S   12/03/2025   18:30:00");
        for (int n = 1; n <= 60; ++n)
            report.Lines.push_back("   TOTAL LINE " + std::to_string(n) + "          " +
                                   std::to_string(n * 125) + ".00");
        HourlySales hourly;
        for (std::size_t hour = 8; hour <= 19; ++hour) {
            hourly.Receipts[hour] = static_cast<double>(hour * 3 % 17 + 4);
            hourly.Amount[hour] = hourly.Receipts[hour] * 1850.0;
        }
        report.Hourly = hourly;
        ReportState& reports = StationInternals::Of(*station).reports;
        reports.current = report;
        ++reports.revision;
        ++reports.raiseRequests;
        form1->Refresh();
    }

    void LoadArticles() {
        ui.WillChoose(folder.File("shop.dbf"));
        form1->Action("LoadDatabase")->trigger();
    }

    void Settle() {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    // The widget as it is drawn, for the eye.
    void Shot(QWidget* widget, const QString& what) {
        const QByteArray dir = qgetenv("VEMO_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        Settle();
        QDir().mkpath(QString::fromLocal8Bit(dir));
        widget->grab().save(
            QString("%1/%2-%3.png").arg(QString::fromLocal8Bit(dir), Screen().name, what));
    }
};

TEST_P(ShopScreenTest, TheWindowFitsTheScreen) {
    Open();
    const QRect fitting = WindowPlacement::Fitting(Available());
    EXPECT_TRUE(Available().contains(fitting));
    EXPECT_GE(fitting.width(), Screen().size.width() * 9 / 10);
    EXPECT_GE(fitting.height(), Screen().size.height() * 85 / 100);
    // Nothing in the window asks for more room than the screen has.
    EXPECT_LE(form1->minimumSizeHint().width(), fitting.width());
    EXPECT_LE(form1->minimumSizeHint().height(), fitting.height());
    for (int tab = 0; tab < form1->Tabs()->count(); ++tab) {
        form1->Tabs()->setCurrentIndex(tab);
        Shot(form1.get(), QString("tab%1").arg(tab + 1));
    }
}

TEST_P(ShopScreenTest, TheReportTextHasMostOfItsTab) {
    Open();
    ShowTotalsReport();
    ASSERT_EQ(form1->Tabs()->currentWidget(), form1->Reports());
    Settle();
    ReportsTab* tab = form1->Reports();
    ASSERT_TRUE(tab->Chart()->isVisible());
    EXPECT_GE(tab->ReportWin()->height(), tab->height() * 55 / 100);
    const int lineHeight = tab->ReportWin()->fontMetrics().lineSpacing();
    EXPECT_GE(tab->ReportWin()->viewport()->height() / lineHeight, 15) << "lines shown";
    EXPECT_GE(tab->Chart()->height(), 120) << "the chart is still read at a glance";
    Shot(form1.get(), "reports");
}

TEST_P(ShopScreenTest, TheArticleGridShowsWholeBarCodes) {
    Open();
    LoadArticles();
    form1->Tabs()->setCurrentWidget(form1->Articles());
    Settle();
    ArticlesTab* tab = form1->Articles();
    const int codeWidth = tab->Grid()->fontMetrics().horizontalAdvance(kBarCode);
    EXPECT_GT(tab->Grid()->columnWidth(0), codeWidth);
    const QFontMetrics searchMetrics(tab->SearchText()->font());
    EXPECT_GT(tab->SearchText()->width(), searchMetrics.horizontalAdvance(kBarCode));
    Shot(form1.get(), "articles");
    form1->Action("EditDataBase1")->trigger();
    Settle();
    EXPECT_GT(tab->Grid()->columnWidth(0), codeWidth) << "in the edit view too";
    Shot(form1.get(), "articles-edit");
}

TEST_P(ShopScreenTest, EveryFormFitsTheScreen) {
    Open();
    const char* items[] = {"Plu1",      "Departments1", "VATRates1", "Tenders1",
                           "Messages1", "SetType",      "Options"};
    for (const char* item : items)
        form1->Action(item)->trigger();
    form1->KeyboardButton()->click();
    QWidget* forms[] = {form1->PluEditForm(),  form1->DeptEditForm(), form1->VatEditForm(),
                        form1->TendEditForm(), form1->MsgEditForm(),  form1->EcrTypeForm(),
                        form1->OptEditForm(),  form1->KeyboardForm()};
    for (QWidget* form : forms) {
        ASSERT_NE(form, nullptr);
        Settle();
        EXPECT_LE(form->frameGeometry().bottom(), Available().bottom())
            << form->objectName().toStdString();
        EXPECT_LE(form->frameGeometry().right(), Available().right())
            << form->objectName().toStdString();
        Shot(form, form->objectName());
    }
    form1->Action("PLU4")->trigger(); // the selection dialog, with its password
    Shot(ecrSel.get(), "selection");
}

// The first time the window takes most of its screen; then it opens where
// the operator left it, unless that is no longer on the screen.
TEST_F(WindowFixture, TheWindowOpensWhereItWasLeft) {
    auto reopen = [this] {
        ecrSel.reset();
        portsForm.reset();
        form1.reset();
        OpenWindows();
    };
    OpenWindows();
    // The test's screen is smaller than a shop's: the window keeps its
    // minimum size on it.
    const QRect available = form1->screen()->availableGeometry();
    QRect fitting = WindowPlacement::Fitting(available);
    fitting.setSize(fitting.size().expandedTo(form1->minimumSize()));
    EXPECT_EQ(form1->geometry(), fitting);
    const QRect left(QPoint(available.left() + 40, available.top() + 30),
                     form1->minimumSize() + QSize(20, 10));
    form1->setGeometry(left);
    ui.answers = {true}; // quit
    ASSERT_TRUE(form1->close());
    EXPECT_TRUE(folder.Exists(WindowPlacement::FileName));
    reopen();
    EXPECT_EQ(form1->geometry(), left);

    // Left on a larger screen than this one: it opens on this one.
    form1->move(available.right() + 200, available.bottom() + 200);
    ui.answers = {true};
    ASSERT_TRUE(form1->close());
    reopen();
    EXPECT_TRUE(available.contains(form1->geometry().topLeft()))
        << form1->geometry().x() << "," << form1->geometry().y();
}

INSTANTIATE_TEST_SUITE_P(Screens, ShopScreenTest,
                         ::testing::Range(0, static_cast<int>(std::size(kScreens))),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(kScreens[info.param].size.width() == 1024
                                                    ? "Screen1024x768"
                                                    : "Screen1366x768");
                         });

} // namespace
