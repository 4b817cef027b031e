// The operator's changes that the core records in the audit trail, and the
// rule that a trail which cannot be written stops none of them.
#include "ArticleFixture.h"
#include "SampleImage.h"
#include "ScriptedOperator.h"
#include "audit/AuditTrail.h"
#include "common/CaptionTable.h"
#include "edit/DeptEdit.h"
#include "edit/MsgEdit.h"
#include "edit/OptEdit.h"
#include "edit/PluEdit.h"
#include "edit/VatEdit.h"
#include "files/ConfigFileCommands.h"
#include "files/StartupDefaults.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The trail installed for the test's length, in a folder of its own.
class InstalledTrail {
  public:
    // The trail is installed by its address, so the destructor uninstalls it before trail_ is
    // destroyed; otherwise a later audit call would reach a destroyed object.
    InstalledTrail() : trail_(folder_.Dir(), "window") { Audit::Install(&trail_); }
    ~InstalledTrail() { Audit::Install(nullptr); }
    InstalledTrail(const InstalledTrail&) = delete;
    InstalledTrail& operator=(const InstalledTrail&) = delete;

    // std::get throws when the log cannot be read, which ends the test instead of comparing an
    // empty list.
    std::vector<AuditEntry> Entries() const {
        return std::get<std::vector<AuditEntry>>(trail_.Log().Read());
    }
    // An empty action selects every entry.
    std::vector<std::string> Details(std::string_view action = {}) const {
        std::vector<std::string> details;
        for (const AuditEntry& entry : Entries())
            if (action.empty() || entry.Action == action) details.push_back(entry.Details);
        return details;
    }
    std::vector<std::string> Actions() const {
        std::vector<std::string> actions;
        for (const AuditEntry& entry : Entries())
            actions.push_back(entry.Action);
        return actions;
    }
    // From now on the log cannot be written.
    void Break() const {
        // A directory now stands where the log file was, so every later write to the log fails
        // while the folder itself stays in place.
        std::filesystem::remove(folder_.File(AuditLog::FileName));
        std::filesystem::create_directory(folder_.File(AuditLog::FileName));
    }
    AuditTrail& trail() { return trail_; }

  private:
    // Declared before trail_, so the folder exists when trail_'s initializer asks for its path.
    TempFolder folder_;
    AuditTrail trail_;
};

using Strings = std::vector<std::string>;

class ArticleEditsAudited : public ArticleFixture {
  protected:
    // Constructed after the ArticleFixture base, so the trail is installed before any table is
    // opened or edited.
    InstalledTrail audit;
};

TEST_F(ArticleEditsAudited, EachChangedFieldIsOneEntryWithOldAndNew) {
    WriteTable({{.code = "8001", .name = "BREAD", .price = "150"}, {.code = "8002"}});
    auto table = Open();
    ASSERT_TRUE(table);
    RowEdit edit(0);
    edit.Set(PriceField, 175.0);
    edit.Set(NameField, std::string("RYE BREAD"));
    // Only the fields whose value changes give entries; the expected NAME before PRICE is not the
    // order of the Set calls. Row 0 is reported as record 1 with its bar code.
    edit.Set(BarCodeField, std::string("8001")); // the same value: no entry
    ASSERT_FALSE(table->Post(edit));
    EXPECT_EQ(audit.Details(AuditAction::ArticleEdit),
              (Strings{"record 1 (8001), NAME: BREAD -> RYE BREAD",
                       "record 1 (8001), PRICE: 150 -> 175"}));

    // The same edit posted again finds each field already equal, so the two entries stay the only
    // ones.
    ASSERT_FALSE(table->Post(edit)) << "posted again, nothing changes";
    EXPECT_EQ(audit.Details().size(), 2u);
}

TEST_F(ArticleEditsAudited, InsertsAndDeletionsAreRecordedSalesAreNot) {
    WriteTable({{.code = "8001"}});
    auto table = Open();
    ASSERT_TRUE(table);
    // The new row is index 1, reported as record 2; the deleted row 0 is reported as record 1, and
    // the booked sale adds nothing to the trail.
    ASSERT_TRUE(std::holds_alternative<uint32_t>(table->InsertArticle("8009")));
    ASSERT_FALSE(table->Delete(0));
    ASSERT_TRUE(std::holds_alternative<SaleBooking>(table->BookSale(1, 1.0, 1)));
    EXPECT_EQ(audit.Actions(), (Strings{"article-insert", "article-delete"}));
    EXPECT_EQ(audit.Details(), (Strings{"record 2 (8009)", "record 1 (8001)"}));
}

// A void takes money out of the day: each is on record with its register,
// row, quantity and amount; sales are not.
TEST_F(ArticleEditsAudited, VoidsAreRecordedWithTheirRegisterAndAmount) {
    WriteTable({{.code = "8001", .price = "150"}});
    auto table = Open();
    ASSERT_TRUE(table);
    // Of a sale of 2 and a void of 1 on register 3, only the void is recorded: amount 150 is 1 ×
    // price 150.
    ASSERT_TRUE(std::holds_alternative<SaleBooking>(table->BookSale(0, 2.0, 3)));
    ASSERT_TRUE(std::holds_alternative<SaleBooking>(table->ReverseSale(0, 1.0, 3)));
    const auto entries = audit.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Action, "void");
    EXPECT_EQ(entries[0].Ecr, "3");
    EXPECT_EQ(entries[0].Details, "record 1 (8001), qty 1, amount 150");
}

TEST_F(ArticleEditsAudited, AnEditIsWrittenWhenTheTrailCannotBe) {
    WriteTable({{.code = "8001", .price = "150"}});
    auto table = Open();
    ASSERT_TRUE(table);
    // With the log broken, Post still returns no error and stores the price; the failed entry
    // comes back once, through TakeProblems.
    audit.Break();
    RowEdit edit(0);
    edit.Set(PriceField, 200.0);
    EXPECT_FALSE(table->Post(edit));
    EXPECT_EQ(table->Text(0, PriceField), "200");
    const auto problems = audit.trail().TakeProblems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("article-edit not recorded"), std::string::npos) << problems[0];
}

TEST(ImageEditsAudited, AStoredFieldIsRecordedWithItsRecordAndOldAndNewValue) {
    InstalledTrail audit;
    auto image = SampleImage();
    const std::string oldPrice = PluEdit::Shown(*image, 3, PluEdit::Price);
    const std::string oldDept = DeptEdit::Shown(*image, 2, DeptEdit::Description);
    ASSERT_EQ(PluEdit::Commit(*image, 3, PluEdit::Price, "4321"), EditOutcome::Stored);
    // Only Stored commits are recorded: the Unchanged and Invalid ones add nothing, leaving three
    // details for three stored commits.
    ASSERT_EQ(PluEdit::Commit(*image, 3, PluEdit::Price, "4321"), EditOutcome::Unchanged);
    ASSERT_EQ(PluEdit::Commit(*image, 3, PluEdit::Price, "x"), EditOutcome::Invalid);
    ASSERT_EQ(DeptEdit::Commit(*image, 2, DeptEdit::Description, "FRUIT"), EditOutcome::Stored);
    ASSERT_EQ(VatEdit::Commit(*image, 1, "7.5"), EditOutcome::Stored);
    const Strings details = audit.Details(AuditAction::ImageEdit);
    ASSERT_EQ(details.size(), 3u);
    EXPECT_EQ(details[0], "PLU 3, Price: " + oldPrice + " -> 4321");
    EXPECT_EQ(details[1], "Department 2, Description: " + oldDept + " -> FRUIT");
    EXPECT_EQ(details[2], "VAT rate 1, Rate: 22.00 -> 7.50") << "blanks of the edit's width cut";
}

TEST(ImageEditsAudited, MessagesAndOptionsAsTheyAreWrittenBack) {
    InstalledTrail audit;
    auto image = SampleImage();
    auto list =
        MsgEdit::BuildList(*image, {"Header Line", "Current Trailer", "Trailer", "Cashier"});
    const std::string oldLine = list[0].text;
    ASSERT_TRUE(MsgEdit::SetText(list, 1, "FRESH BREAD DAILY"));
    ASSERT_TRUE(MsgEdit::WriteBack(*image, list));
    // The second WriteBack finds nothing changed, returns false and records nothing.
    ASSERT_FALSE(MsgEdit::WriteBack(*image, list)) << "written back once";

    OptEdit::Choices choices = OptEdit::Shown(*image);
    // Toggling discountEnabled must give exactly one entry beginning "Options, Discount off: ",
    // whatever the other options do.
    choices.discountEnabled = !choices.discountEnabled;
    ASSERT_TRUE(OptEdit::Close(*image, choices));
    const Strings details = audit.Details(AuditAction::ImageEdit);
    ASSERT_GE(details.size(), 2u);
    EXPECT_EQ(details[0], "Messages, " + list[0].label + ": " + oldLine + " -> FRESH BREAD DAILY");
    EXPECT_EQ(std::count_if(
                  details.begin(), details.end(),
                  [](const std::string& d) { return d.rfind("Options, Discount off: ", 0) == 0; }),
              1)
        << ::testing::PrintToString(details);
}

TEST(ConfigFilesAudited, SaveAndLoadAreRecordedAFailedLoadIsNot) {
    InstalledTrail audit;
    TempFolder dir;
    CaptionTable captions;
    ScriptedOperator ui;
    auto image = SampleImage();
    StartupDefaults defaults = StartupDefaults::ForProgramDirectory(dir.Dir());
    ConfigFileCommands commands(*image, defaults, captions, ui);
    ASSERT_FALSE(commands.SaveConfigFile(dir.File("shop.dat")));
    // Save and load of shop.dat each record the file's path as details; the load of a file that
    // does not exist returns an error and records nothing.
    ASSERT_FALSE(commands.LoadConfigFile(dir.File("shop.dat")));
    ASSERT_TRUE(commands.LoadConfigFile(dir.File("missing.dat")));
    EXPECT_EQ(audit.Actions(), (Strings{"save-conf-file", "load-conf-file"}));
    EXPECT_EQ(audit.Details(), (Strings{dir.File("shop.dat"), dir.File("shop.dat")}));

    // With the log broken, the save still writes its file and reports one problem.
    audit.Break();
    EXPECT_FALSE(commands.SaveConfigFile(dir.File("other.dat"))) << "saved all the same";
    EXPECT_TRUE(dir.Exists("other.dat"));
    EXPECT_EQ(audit.trail().TakeProblems().size(), 1u);
}

} // namespace
