// The editing forms while the image changes under them: a data file loaded,
// a read from the registers, a programming run, a new ECR type. An open form
// shows what the image now holds, and nothing it showed before is written
// back over it; what the operator typed and has not left yet goes in before
// a transfer or a save starts.
#include "WindowFixture.h"

#include "TDeptEditForm.h"
#include "TEcrTypeForm.h"
#include "TMsgEditForm.h"
#include "TOptEditForm.h"
#include "TPluEditForm.h"
#include "TTendEditForm.h"
#include "TVatEditForm.h"
#include "engine/StationState.h"
#include "files/DataFileWriter.h"

#include <QAction>
#include <QButtonGroup>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <functional>

namespace {

std::string Text(const QString& text) {
    return text.toStdString();
}

void Enter(QWidget* field) {
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(field, &in);
}

void Leave(QWidget* field) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(field, &out);
}

// Every form has something to show: a few PLUs, departments, rates, three
// tenders, four header lines on 24-column registers.
void PrepareImage(EcrConfigImage& image) {
    EcrModel& model = image.Model;
    model.PluCount = 100;
    model.DeptCount = 8;
    model.VatCount = 8;
    model.CurrencyCount = 3;
    model.CurrenciesEnabled = true;
    model.LineLen = 24;
    model.CashierNameLen = 20;
    model.HeaderLineCount = 4;
    image.Plus[3].Price = 300;
    image.Plus[50].Price = 5000;
    image.PluInUse = 60; // the PLUs a data file carries
    image.Departments[2].Price = 200;
    image.VatRates[1] = 2200;
    image.Tenders[1].Descr = "EURO";
    image.HeaderLines[1] = "OLD SHOP";
    image.HeaderLines[2] = "TWENTY-FOUR COLUMNS WIDE";
    image.EnabledCashiers = 5;
    image.Modified = false;
}

// One editing form, seen through one of its fields, and what a change of
// the image puts into that field.
struct FormCase {
    const char* name;
    const char* item; // the menu item that shows the form
    std::function<QWidget*(TForm1&)> form;
    std::function<QLineEdit*(TForm1&)> field;
    // The image's value behind the field, as the field shows it.
    std::function<std::string(const EcrConfigImage&)> stored;
    std::function<void(EcrConfigImage&)> change;
    const char* shownBefore;
    const char* shownAfter;
    // A value the operator types, and the image's value once it is left.
    const char* typed;
    const char* typedStored;
};

QLineEdit* LineEditOf(QWidget* field) {
    return static_cast<QLineEdit*>(field);
}

const FormCase kForms[] = {
    {"Plu", "Plu1", [](TForm1& w) { return w.PluEditForm(); },
     [](TForm1& w) { return LineEditOf(w.PluEditForm()->Field(3, 2)); },
     [](const EcrConfigImage& i) { return std::to_string(i.Plus[3].Price); },
     [](EcrConfigImage& i) { i.Plus[3].Price = 777; }, "300", "777", "999", "999"},
    {"Departments", "Departments1", [](TForm1& w) { return w.DeptEditForm(); },
     [](TForm1& w) { return LineEditOf(w.DeptEditForm()->Field(2, 2)); },
     [](const EcrConfigImage& i) { return std::to_string(i.Departments[2].Price); },
     [](EcrConfigImage& i) { i.Departments[2].Price = 555; }, "200", "555", "444", "444"},
    {"VatRates", "VATRates1", [](TForm1& w) { return w.VatEditForm(); },
     [](TForm1& w) { return w.VatEditForm()->Field(1); },
     [](const EcrConfigImage& i) { return std::to_string(i.VatRates[1]); },
     [](EcrConfigImage& i) { i.VatRates[1] = 400; }, "22.00", " 4.00", "10", "1000"},
    {"Tenders", "Tenders1", [](TForm1& w) { return w.TendEditForm(); },
     [](TForm1& w) { return LineEditOf(w.TendEditForm()->Field(1, 1)); },
     [](const EcrConfigImage& i) { return i.Tenders[1].Descr; },
     [](EcrConfigImage& i) { i.Tenders[1].Descr = "DOLLARO"; }, "EURO", "DOLLARO", "LIRA", "LIRA"},
    {"Messages", "Messages1", [](TForm1& w) { return w.MsgEditForm(); },
     [](TForm1& w) { return w.MsgEditForm()->Edit(1); },
     [](const EcrConfigImage& i) { return i.HeaderLines[1]; },
     [](EcrConfigImage& i) { i.HeaderLines[1] = "NEW SHOP"; }, "OLD SHOP", "NEW SHOP", "SHOP ONE",
     "SHOP ONE"},
    {"EcrType", "SetType", [](TForm1& w) { return w.EcrTypeForm(); },
     [](TForm1& w) { return w.EcrTypeForm()->CountEdit(1); },
     [](const EcrConfigImage& i) { return std::to_string(i.Model.DeptCount); },
     [](EcrConfigImage& i) { i.Model.DeptCount = 12; }, "8", "12", "10", "10"},
    {"Options", "Options", [](TForm1& w) { return w.OptEditForm(); },
     [](TForm1& w) { return w.OptEditForm()->NumberEdit(3); },
     [](const EcrConfigImage& i) { return std::to_string(i.EnabledCashiers); },
     [](EcrConfigImage& i) { i.EnabledCashiers = 9; }, "5", "9", "7", "7"},
};

// What changes the image under the open form.
enum class Change {
    Load,        // File > Load Conf File
    Read,        // a read from a register: the image changes block by block
    Programming, // a Configure run, which may correct the image as it ends
};

class ImageUnderForms : public WindowFixture,
                        public ::testing::WithParamInterface<std::tuple<Change, int>> {
  protected:
    StationState& Engine() { return StationInternals::Of(*station); }

    // The reader's or the programming run's write into the image, as the
    // engine makes it: the image changed and its revision raised.
    void EngineChanges(const FormCase& c) {
        c.change(station->image());
        ++Engine().imageRevision;
    }

    void LoadFileWith(const FormCase& c) {
        EcrConfigImage file = station->image();
        c.change(file);
        folder.Write("new.dat", FormatDataFile(file));
        ui.WillChoose(folder.File("new.dat"));
        form1->Action("LoadConfFile")->trigger();
        ASSERT_TRUE(ui.fileAnswers.empty()) << "the file dialog was not asked";
        ASSERT_EQ(c.stored(station->image()), c.stored(file)) << "the file was loaded";
    }
};

TEST_P(ImageUnderForms, TheOpenFormShowsTheNewImageAndWritesNothingBack) {
    const auto [change, formIndex] = GetParam();
    const FormCase& c = kForms[formIndex];
    OpenWindows();
    PrepareImage(station->image());
    form1->Action(c.item)->trigger();
    QLineEdit* field = c.field(*form1);
    ASSERT_TRUE(field->isVisible());
    Enter(field);
    ASSERT_EQ(Text(field->text()), c.shownBefore);

    switch (change) {
    case Change::Load:
        LoadFileWith(c);
        break;
    case Change::Read:
        Engine().dumpActive = true;
        form1->Refresh();
        EngineChanges(c);
        form1->Refresh();
        EXPECT_EQ(Text(field->text()), c.shownAfter) << "the form follows the read as it comes";
        EXPECT_TRUE(field->isReadOnly());
        Engine().dumpActive = false;
        form1->Refresh();
        break;
    case Change::Programming:
        Engine().progActive = true;
        form1->Refresh();
        EngineChanges(c);
        Engine().progActive = false;
        form1->Refresh();
        break;
    }
    const std::string after = c.stored(station->image());
    const bool modified = station->image().Modified;

    EXPECT_EQ(Text(field->text()), c.shownAfter);
    EXPECT_FALSE(field->isReadOnly());
    // The operator tabs through the field and closes the form.
    Leave(field);
    EXPECT_TRUE(c.form(*form1)->close());
    EXPECT_TRUE(ui.infos.empty()) << ui.infos.front();
    EXPECT_EQ(c.stored(station->image()), after) << "the old value was written back";
    EXPECT_EQ(station->image().Modified, modified) << "a change that is none";
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<Change, int>>& info) {
    const char* changes[] = {"Load", "Read", "Programming"};
    return std::string(changes[static_cast<int>(std::get<0>(info.param))]) +
           kForms[std::get<1>(info.param)].name;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ImageUnderForms,
    ::testing::Combine(::testing::Values(Change::Load, Change::Read, Change::Programming),
                       ::testing::Range(0, static_cast<int>(std::size(kForms)))),
    CaseName);

// While the operator types, the image may move for a reason of its own (a
// register signing on again, a price carried from the article tab, another
// form): the page is shown again, and the text being typed stays in its field
// until it is left, when it goes in as any typed value does.
class TypingUnderAnImageChange : public WindowFixture, public ::testing::WithParamInterface<int> {};

TEST_P(TypingUnderAnImageChange, TheTextBeingTypedStaysAndGoesInWhenLeft) {
    const FormCase& c = kForms[GetParam()];
    OpenWindows();
    PrepareImage(station->image());
    form1->Action(c.item)->trigger();
    QLineEdit* field = c.field(*form1);
    Enter(field);
    field->setText(c.typed);
    const uint64_t shown = station->Changes().image;
    station->image().Plus[99].Descr = "ELSEWHERE";
    ++StationInternals::Of(*station).imageRevision;
    form1->Refresh();
    ASSERT_NE(station->Changes().image, shown) << "the image moved under the form";
    EXPECT_EQ(Text(field->text()), c.typed);
    Leave(field);
    EXPECT_TRUE(c.form(*form1)->close());
    EXPECT_TRUE(ui.infos.empty()) << ui.infos.front();
    EXPECT_EQ(c.stored(station->image()), c.typedStored);
    EXPECT_TRUE(station->image().Modified);
}

INSTANTIATE_TEST_SUITE_P(Forms, TypingUnderAnImageChange,
                         ::testing::Range(0, static_cast<int>(std::size(kForms))),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(kForms[info.param].name);
                         });

// A data file of another model may hold a value the field's rule refuses
// today: the operator who only passes through the field is not stopped by it,
// and nothing is written back.
struct UntouchedCase {
    const char* name;
    const char* item;
    std::function<QWidget*(TForm1&)> form;
    std::function<QWidget*(TForm1&)> field;
    std::function<void(EcrConfigImage&)> spoil;
};

const UntouchedCase kUntouched[] = {
    {"PluDeptBeyondTheCount", "Plu1", [](TForm1& w) { return w.PluEditForm(); },
     [](TForm1& w) { return w.PluEditForm()->Field(3, 3); },
     [](EcrConfigImage& i) { i.Plus[3].MajorDept = 19; }},
    {"DeptVatCodeBeyondTheRates", "Departments1", [](TForm1& w) { return w.DeptEditForm(); },
     [](TForm1& w) { return w.DeptEditForm()->Field(2, 3); },
     [](EcrConfigImage& i) { i.Departments[2].VatCode = 12; }},
};

class UntouchedFields : public WindowFixture, public ::testing::WithParamInterface<int> {};

TEST_P(UntouchedFields, AreNotCheckedWhenLeft) {
    const UntouchedCase& c = kUntouched[GetParam()];
    OpenWindows();
    PrepareImage(station->image());
    c.spoil(station->image());
    const EcrConfigImage before = station->image();
    form1->Action(c.item)->trigger();
    QWidget* field = c.field(*form1);
    ASSERT_TRUE(field->isVisible());
    Enter(field);
    Leave(field);
    EXPECT_TRUE(ui.infos.empty()) << ui.infos.front();
    EXPECT_TRUE(c.form(*form1)->close());
    EXPECT_TRUE(ui.infos.empty()) << ui.infos.front();
    EXPECT_TRUE(station->image() == before) << "nothing written back";
}

INSTANTIATE_TEST_SUITE_P(Forms, UntouchedFields,
                         ::testing::Range(0, static_cast<int>(std::size(kUntouched))),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(kUntouched[info.param].name);
                         });

// "Set Ecr Type" changes what the other forms have room for: they follow at
// once, and their rows are what the image holds.
struct TypeCase {
    const char* name;
    const char* item;
    std::function<QWidget*(TForm1&)> form;
    // Puts the form where the new type takes effect and enters a field.
    std::function<void(TForm1&)> prepare;
    // The new type, through the type form.
    std::function<void(TEcrTypeForm&)> type;
    // What the open form shows now.
    std::function<void(TForm1&)> shown;
    // The form's data, untouched by the new type.
    std::function<void(const EcrConfigImage&)> kept;
};

void TypeCount(TEcrTypeForm& form, int field, const char* text) {
    QLineEdit* edit = form.CountEdit(field);
    Enter(edit);
    edit->setText(text);
    Leave(edit);
}

const TypeCase kTypeCases[] = {
    {"PluCount", "Plu1", [](TForm1& w) { return w.PluEditForm(); },
     [](TForm1& w) {
         w.PluEditForm()->ScrollBar()->setValue(50);
         Enter(w.PluEditForm()->Field(1, 2));
     },
     [](TEcrTypeForm& t) { TypeCount(t, 2, "20"); },
     [](TForm1& w) {
         TPluEditForm* form = w.PluEditForm();
         EXPECT_EQ(form->ScrollBar()->maximum(), 20);
         EXPECT_LE(form->FirstPlu(), 20);
         EXPECT_TRUE(form->Field(1, 2)->isVisible()) << "the page shows PLUs again";
     },
     [](const EcrConfigImage& image) { EXPECT_EQ(image.Plus[50].Price, 5000); }},
    {"DeptCount", "Departments1", [](TForm1& w) { return w.DeptEditForm(); },
     [](TForm1& w) { Enter(w.DeptEditForm()->Field(2, 2)); },
     [](TEcrTypeForm& t) { TypeCount(t, 1, "4"); },
     [](TForm1& w) {
         EXPECT_TRUE(w.DeptEditForm()->Field(4, 1)->isVisible());
         EXPECT_FALSE(w.DeptEditForm()->Field(5, 1)->isVisible());
     },
     [](const EcrConfigImage& image) { EXPECT_EQ(image.Departments[2].Price, 200u); }},
    {"VatCount", "VATRates1", [](TForm1& w) { return w.VatEditForm(); },
     [](TForm1& w) { Enter(w.VatEditForm()->Field(1)); },
     [](TEcrTypeForm& t) { TypeCount(t, 3, "3"); },
     [](TForm1& w) {
         EXPECT_TRUE(w.VatEditForm()->Field(3)->isVisible());
         EXPECT_FALSE(w.VatEditForm()->Field(4)->isVisible());
     },
     [](const EcrConfigImage& image) { EXPECT_EQ(image.VatRates[1], 2200); }},
    {"CurrencyCount", "Tenders1", [](TForm1& w) { return w.TendEditForm(); },
     [](TForm1& w) { Enter(w.TendEditForm()->Field(1, 1)); },
     [](TEcrTypeForm& t) { TypeCount(t, 4, "3"); }, // two tenders
     [](TForm1& w) {
         EXPECT_TRUE(w.TendEditForm()->Field(2, 1)->isVisible());
         EXPECT_FALSE(w.TendEditForm()->Field(3, 1)->isVisible());
     },
     [](const EcrConfigImage& image) { EXPECT_EQ(image.Tenders[1].Descr, "EURO"); }},
    {"LineLen", "Messages1", [](TForm1& w) { return w.MsgEditForm(); },
     [](TForm1& w) { Enter(w.MsgEditForm()->Edit(1)); },
     [](TEcrTypeForm& t) { t.LineLenChoice()->button(1)->click(); }, // 18 columns
     [](TForm1& w) { EXPECT_EQ(w.MsgEditForm()->Edit(1)->maxLength(), 18); },
     [](const EcrConfigImage& image) {
         EXPECT_EQ(image.HeaderLines[2], "TWENTY-FOUR COLUMNS WIDE") << "cut by a look";
     }},
};

class TypeUnderForms : public WindowFixture, public ::testing::WithParamInterface<int> {};

TEST_P(TypeUnderForms, OpenFormsFollowANewEcrType) {
    const TypeCase& c = kTypeCases[GetParam()];
    OpenWindows();
    PrepareImage(station->image());
    form1->Action(c.item)->trigger();
    c.prepare(*form1);
    form1->Action("SetType")->trigger();
    c.type(*form1->EcrTypeForm());
    ASSERT_TRUE(ui.infos.empty()) << ui.infos.front();
    form1->Refresh(); // the window's next turn
    c.shown(*form1);
    EXPECT_TRUE(c.form(*form1)->close());
    EXPECT_TRUE(ui.infos.empty()) << ui.infos.front();
    c.kept(station->image());
}

INSTANTIATE_TEST_SUITE_P(Forms, TypeUnderForms,
                         ::testing::Range(0, static_cast<int>(std::size(kTypeCases))),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(kTypeCases[info.param].name);
                         });

class PendingEdits : public WindowFixture {
  protected:
    void Open() {
        OpenWindows();
        PrepareImage(station->image());
    }
    // Typed into the field, which keeps the focus.
    static void Type(QWidget* field, const char* text) {
        Enter(field);
        static_cast<QLineEdit*>(field)->setText(text);
    }
};

TEST_F(PendingEdits, ATypedValueGoesInBeforeATransferOrASaveStarts) {
    Open();
    BringOnline(1);
    form1->Action("Plu1")->trigger();
    Type(form1->PluEditForm()->Field(3, 2), "999");
    form1->Action("PLU4")->trigger(); // Configure > PLU
    EXPECT_EQ(station->image().Plus[3].Price, 999);
    EXPECT_TRUE(station->image().Modified);
    ASSERT_TRUE(ecrSel->isVisible());
    ecrSel->CancelButton()->click();
    ui.infos.clear(); // the zeroing warning of the Configure

    form1->Action("Departments1")->trigger();
    Type(form1->DeptEditForm()->Field(2, 2), "555");
    ui.WillChoose(folder.File("saved.dat"));
    form1->Action("SaveConfFile")->trigger();
    ASSERT_TRUE(ui.fileAnswers.empty()) << "the file dialog was not asked";
    EXPECT_EQ(station->image().Departments[2].Price, 555u);
    EXPECT_EQ(folder.Read("saved.dat"), FormatDataFile(station->image()));

    // A register signing on starts a read by itself.
    form1->Action("VATRates1")->trigger();
    Type(form1->VatEditForm()->Field(1), "10");
    StationInternals::Of(*station).dumpActive = true;
    form1->Refresh();
    EXPECT_EQ(station->image().VatRates[1], 1000);
    EXPECT_TRUE(form1->VatEditForm()->Field(1)->isReadOnly());
    EXPECT_TRUE(ui.infos.empty()) << ui.infos.front();
}

TEST_F(PendingEdits, AWrongTypedValueStopsTheConfigure) {
    Open();
    BringOnline(1);
    form1->Action("Plu1")->trigger();
    Type(form1->PluEditForm()->Field(3, 2), "12a");
    form1->Action("PLU4")->trigger();
    EXPECT_EQ(ui.infos, std::vector<std::string>{"Wrong data"});
    EXPECT_FALSE(ecrSel->isVisible());
    EXPECT_EQ(station->NextCommand(), 0);
    EXPECT_EQ(station->image().Plus[3].Price, 300);
    EXPECT_FALSE(station->image().Modified);
}

// Set Ecr Type does not take what is being typed elsewhere. A price typed on
// PLU 50 and not left, then 20 PLUs: the page follows the count back to PLU
// 20, and the text that was PLU 50's is not put into PLU 20's row.
TEST_F(PendingEdits, ATypedValueStaysWithItsPluWhenThePageMoves) {
    Open();
    form1->Action("Plu1")->trigger();
    TPluEditForm* plu = form1->PluEditForm();
    plu->ScrollBar()->setValue(50);
    Type(plu->Field(1, 2), "999");
    form1->Action("SetType")->trigger();
    TypeCount(*form1->EcrTypeForm(), 2, "20");
    ASSERT_EQ(station->image().Model.PluCount, 20);
    station->image().Modified = false;
    form1->Refresh();
    ASSERT_EQ(plu->FirstPlu(), 20);
    EXPECT_EQ(Text(static_cast<QLineEdit*>(plu->Field(1, 2))->text()), "0") << "PLU 20's price";
    Leave(plu->Field(1, 2));
    EXPECT_TRUE(plu->close());
    EXPECT_TRUE(ui.infos.empty()) << ui.infos.front();
    EXPECT_EQ(station->image().Plus[20].Price, 0);
    EXPECT_EQ(station->image().Plus[50].Price, 5000);
    EXPECT_FALSE(station->image().Modified);
}

// A wrong field whose row goes away with a smaller count is no longer the
// field that holds the form: the operator edits another row and closes, and
// that edit is stored.
TEST_F(PendingEdits, AWrongFieldWhoseRowIsGoneHoldsNothingUp) {
    Open();
    form1->Action("Departments1")->trigger();
    TDeptEditForm* dept = form1->DeptEditForm();
    Type(dept->Field(7, 2), "12a");
    Leave(dept->Field(7, 2));
    ASSERT_EQ(ui.infos, std::vector<std::string>{"Wrong data"});
    QApplication::processEvents(); // the focus goes back to the wrong field
    form1->Action("SetType")->trigger();
    // The type form takes the focus from the wrong field.
    QApplication::setActiveWindow(form1->EcrTypeForm());
    TypeCount(*form1->EcrTypeForm(), 1, "5");
    ASSERT_EQ(station->image().Model.DeptCount, 5);
    form1->Refresh();
    EXPECT_FALSE(dept->Field(7, 2)->isVisible());
    QApplication::setActiveWindow(dept);

    Type(dept->Field(2, 2), "300");
    Leave(dept->Field(2, 2));
    EXPECT_EQ(station->image().Departments[2].Price, 300u) << "stored as it is left";
    EXPECT_TRUE(dept->close());
    EXPECT_EQ(station->image().Departments[2].Price, 300u);
    EXPECT_EQ(ui.infos.size(), 1u);
}

// The titles that depend on the model follow it while the form is open, as
// its fields do.
struct TitleCase {
    const char* name;
    const char* item;
    std::function<void(EcrModel&)> change;
    // The title as the fields now need it.
    std::function<void(TForm1&)> shown;
};

const TitleCase kTitles[] = {
    {"PluVatCode", "Plu1", [](EcrModel& m) { m.ModelCode = "15"; },
     [](TForm1& w) { EXPECT_EQ(Text(w.PluEditForm()->Title(3)->text()), "VAT Code"); }},
    {"PluMajorDept", "Plu1", [](EcrModel& m) { m.ModelCode = "08"; },
     [](TForm1& w) { EXPECT_EQ(Text(w.PluEditForm()->Title(3)->text()), "Major Dept"); }},
    {"PluBarCode", "Plu1", [](EcrModel& m) { m.BarCodeEnabled = !m.BarCodeEnabled; },
     [](TForm1& w) {
         TPluEditForm* form = w.PluEditForm();
         EXPECT_EQ(form->Title(4)->isVisible(), form->Field(1, 4)->isVisible());
     }},
    {"DeptEntryLimit", "Departments1",
     [](EcrModel& m) { m.EntryLimitEnabled = !m.EntryLimitEnabled; },
     [](TForm1& w) {
         TDeptEditForm* form = w.DeptEditForm();
         EXPECT_EQ(form->Title(4)->isVisible(), form->Field(1, 4)->isVisible());
     }},
};

class TitlesUnderForms : public WindowFixture, public ::testing::WithParamInterface<int> {};

TEST_P(TitlesUnderForms, FollowTheModel) {
    const TitleCase& c = kTitles[GetParam()];
    OpenWindows();
    PrepareImage(station->image());
    station->image().Model.ModelCode = GetParam() == 1 ? "15" : "08";
    form1->Action(c.item)->trigger();
    c.change(station->image().Model);
    ++StationInternals::Of(*station).imageRevision;
    form1->Refresh();
    c.shown(*form1);
}

INSTANTIATE_TEST_SUITE_P(Forms, TitlesUnderForms,
                         ::testing::Range(0, static_cast<int>(std::size(kTitles))),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(kTitles[info.param].name);
                         });

} // namespace
