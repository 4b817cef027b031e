// "Set Ecr Type": what the form stores, what it saves and what the menus do
// about it.
#include "WindowFixture.h"

#include "TEcrTypeForm.h"
#include "files/StartupDefaults.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <functional>

namespace {

// Tests drive the ECR type form through its count fields, choice groups and boxes, then check the
// station's image model, the saved defaults file and the main window's menu items. Each test opens
// the windows through the fixture and triggers the SetType action to reach the form. A count field
// takes its value when the focus leaves it, so typing goes through a focus-in, setText and
// focus-out sequence. The last test pairs preset model states with single operator actions and
// checks that only the touched parameter differs afterwards. The enum numbers the count fields
// that CountEdit takes, from 1 for departments to 4 for currencies.
enum { DepNo = 1, PluNo, VatNo, CurrNo };

class EcrTypeFormTest : public WindowFixture {
  protected:
    // Gives fresh windows, triggers SetType and returns the form it shows; EXPECT_NE is used
    // because gtest's ASSERT macros need a void function.
    TEcrTypeForm* Open() {
        OpenWindows();
        form1->Action("SetType")->trigger();
        TEcrTypeForm* form = form1->EcrTypeForm();
        EXPECT_NE(form, nullptr);
        return form;
    }
    // The focus-in and focus-out events make the edit look typed into and then left, which is when
    // the form checks and stores the text; setText alone is not left.
    static void Type(TEcrTypeForm* form, int field, const char* text) {
        QLineEdit* edit = form->CountEdit(field);
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &in);
        edit->setText(text);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &out);
    }
};

TEST_F(EcrTypeFormTest, CurrenciesSwitchTheTenderItemsAndTheDefaultsAreSaved) {
    TEcrTypeForm* form = Open();
    EXPECT_EQ(form->windowTitle(), "ECR Type Selection");
    EXPECT_EQ(form->CountEdit(DepNo)->text().toStdString(),
              std::to_string(station->image().Model.DeptCount));
    // With currencies off, the tender menu entry starts hidden.
    EXPECT_FALSE(form1->Action("Tenders1")->isVisible());

    form->CurrenciesBox()->setChecked(true);
    // The field counts one more than the model: typing 4 stores 3 currencies, and typing 1 below
    // stores 0 and turns currencies off.
    Type(form, CurrNo, "4");
    const EcrModel& model = station->image().Model;
    EXPECT_EQ(model.CurrencyCount, 3);
    EXPECT_TRUE(model.CurrenciesEnabled);
    // Enabling currencies also sets the total key to 'm'.
    EXPECT_EQ(model.TotalKey, 'm');
    EXPECT_TRUE(station->image().Modified);
    // Menu visibility follows the model only after the window refreshes.
    form1->Refresh();
    for (const char* item : {"Tenders1", "Tender1", "Tender2"})
        EXPECT_TRUE(form1->Action(item)->isVisible()) << item;
    // The defaults file is rewritten at once and matches what FormatDefaults makes of the current
    // defaults and image.
    EXPECT_EQ(folder.Read("Default.txt"), FormatDefaults(station->defaults(), station->image()));

    // Button 2 is 21 columns, and the cashier name width follows it to 18.
    form->LineLenChoice()->button(2)->click(); // 21 characters
    EXPECT_EQ(model.LineLen, 21);
    EXPECT_EQ(model.CashierNameLen, 18);

    Type(form, CurrNo, "1");
    EXPECT_EQ(model.CurrencyCount, 0);
    EXPECT_FALSE(model.CurrenciesEnabled);
    form1->Refresh();
    EXPECT_FALSE(form1->Action("Tenders1")->isVisible());
    EXPECT_TRUE(ui.infos.empty());
}

// A rejected count shows "Wrong data", leaves the model as it was and keeps the form from closing
// until the text is corrected.
TEST_F(EcrTypeFormTest, AWrongCountKeepsTheFormOpen) {
    TEcrTypeForm* form = Open();
    const int32_t departments = station->image().Model.DeptCount;
    Type(form, DepNo, "17");
    EXPECT_EQ(ui.infos, std::vector<std::string>{"Wrong data"});
    EXPECT_EQ(station->image().Model.DeptCount, departments);
    EXPECT_FALSE(form->close());
    // The text is replaced without leaving the field; close itself checks it and stores 16.
    form->CountEdit(DepNo)->setText("16");
    EXPECT_TRUE(form->close());
    EXPECT_EQ(station->image().Model.DeptCount, 16);
}

TEST_F(EcrTypeFormTest, TheChosenFontBecomesTheReceiptFont) {
    TEcrTypeForm* form = Open();
    EXPECT_EQ(form->FontEdit()->text(), "CourierCTT");
    // Setting the receipt font updates the station defaults and the font edit, and saves
    // Default.txt again.
    form->SetReceiptFont("DejaVu Sans Mono");
    EXPECT_EQ(station->defaults().receiptFontName, "DejaVu Sans Mono");
    EXPECT_EQ(form->FontEdit()->text(), "DejaVu Sans Mono");
    EXPECT_EQ(folder.Read("Default.txt"), FormatDefaults(station->defaults(), station->image()));

    // The total key box sets the station's flag and the model's key together.
    form->TotalKeyBox()->click();
    EXPECT_TRUE(station->TotalKeyM());
    EXPECT_EQ(station->image().Model.TotalKey, 'm');
}

// A type read sets parameters the form cannot show as they are (a line width
// of its own, the cashier name width the dump records use, the total key);
// the operator who then changes one count or one choice writes that one
// parameter, and the others stay as the register gave them.
TEST_F(EcrTypeFormTest, OnlyWhatTheOperatorChangedIsWritten) {
    // A model state as a type read could leave it: parameters the form cannot show as they are.
    struct Setup {
        const char* name;
        std::function<void(EcrModel&)> read;
    };
    const Setup setups[] = {
        {"a line width of its own",
         [](EcrModel& m) {
             m.LineLen = 20;
             m.CashierNameLen = 16;
         }},
        {"a name width not from the line",
         [](EcrModel& m) {
             m.LineLen = 24;
             m.CashierNameLen = 14;
         }},
        {"three currencies, total key X",
         [](EcrModel& m) {
             m.CurrencyCount = 3;
             m.CurrenciesEnabled = true;
             m.TotalKey = 'X';
         }},
        {"no currency, total key m", [](EcrModel& m) { m.TotalKey = 'm'; }},
    };
    // One operator step, and the same change applied to a copy of the model to give the expected
    // result.
    struct Action {
        const char* name;
        std::function<void(TEcrTypeForm*)> act;
        std::function<void(EcrModel&)> expect;
    };
    const Action actions[] = {
        {"departments typed", [](TEcrTypeForm* f) { Type(f, DepNo, "10"); },
         [](EcrModel& m) { m.DeptCount = 10; }},
        {"bar codes chosen", [](TEcrTypeForm* f) { f->BarCodeChoice()->button(1)->click(); },
         [](EcrModel& m) { m.BarCodeEnabled = true; }},
        {"entry limits chosen", [](TEcrTypeForm* f) { f->EntryLimitChoice()->button(1)->click(); },
         [](EcrModel& m) { m.EntryLimitEnabled = true; }},
    };
    for (const Setup& setup : setups) {
        for (const Action& action : actions) {
            SCOPED_TRACE(std::string(setup.name) + ", " + action.name);
            // Each setup and action pair runs on newly opened windows, and TearDown ends each
            // round so the next one starts afresh.
            OpenWindows();
            EcrModel& model = station->image().Model;
            model.DeptCount = 8;
            model.BarCodeEnabled = false;
            model.EntryLimitEnabled = false;
            setup.read(model);
            // The station's total key flag is off, so the model's TotalKey stays as the setup left
            // it unless the form writes it.
            station->SetTotalKeyM(false);
            // The copy is taken before the form opens, so anything the form writes beyond the
            // action's own change makes the comparison fail.
            EcrModel expected = model;
            action.expect(expected);
            form1->Action("SetType")->trigger();
            action.act(form1->EcrTypeForm());
            EXPECT_TRUE(ui.infos.empty()) << ui.infos.front();
            // Field by field first, so a failure names which untouched parameter was written.
            EXPECT_EQ(model.LineLen, expected.LineLen);
            EXPECT_EQ(model.CashierNameLen, expected.CashierNameLen);
            EXPECT_EQ(model.TotalKey, expected.TotalKey);
            EXPECT_EQ(model.CurrencyCount, expected.CurrencyCount);
            EXPECT_EQ(model.CurrenciesEnabled, expected.CurrenciesEnabled);
            EXPECT_TRUE(model == expected);
            // Closing must succeed and must not write the shown values back.
            EXPECT_TRUE(form1->EcrTypeForm()->close());
            EXPECT_TRUE(model == expected) << "closing writes nothing more";
            TearDown();
        }
    }

    // The width of its own is shown as no choice; choosing 24 then is a change.
    OpenWindows();
    EcrModel& model = station->image().Model;
    model.LineLen = 20;
    model.CashierNameLen = 16;
    form1->Action("SetType")->trigger();
    TEcrTypeForm* form = form1->EcrTypeForm();
    // A line width of 20 matches no button, so no choice is checked.
    EXPECT_EQ(form->LineLenChoice()->checkedId(), -1);
    // Button 3 is 24 columns; the name width becomes 20.
    form->LineLenChoice()->button(3)->click();
    EXPECT_EQ(model.LineLen, 24);
    EXPECT_EQ(model.CashierNameLen, 20);
}

} // namespace
