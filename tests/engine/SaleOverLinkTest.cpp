// The on-line sale as the station plays it: keys from a register over the
// scripted link, replies written back to it, bookings in the table file.
#include "DbfBuilder.h"
#include "StationFixture.h"

#include "articles/ArticleFields.h"
#include "common/BuiltInCaptions.h"
#include "common/CaptionIndex.h"
#include "engine/SaleJob.h"

#include <VemoInterf.h>

#include <sstream>

namespace {

std::vector<Article> Shop() {
    return {
        {.code = "12345", .name = "MILK", .price = "150", .major = "2"},                   // 0
        {.code = "4003", .name = "SOAP", .price = "150", .major = "12"},                   // 1
        {.code = "80000", .name = "BOTTLE", .price = "100", .link = "80001"},              // 2
        {.code = "80001", .name = "DEPOSIT", .price = "25", .major = "9"},                 // 3
        {.code = "4001", .name = "EGGS", .price = "150", .major = "25", .majorPlu = "T"},  // 4
        {.code = "4005", .name = "LEMONADE", .price = "90", .major = "1"},                 // 5
        {.code = "81000", .name = "SELF", .price = "50", .major = "1", .link = "81000"},   // 6
        {.code = "82000", .name = "CRATE", .price = "300", .major = "1", .link = "120"},   // 7
        {.code = "83000", .name = "RING A", .price = "10", .major = "1", .link = "83001"}, // 8
        {.code = "83001", .name = "RING B", .price = "20", .major = "1", .link = "83000"}, // 9
        {.code = "84000", .name = "CHEESE", .price = "300", .major = "1"},                 // 10
    };
}

// A description as the register gets it: the fixture's character table maps
// printable ASCII to itself, so the same bytes.
std::string Q(const std::string& name) {
    return "\"" + name + "\"";
}

const std::string Milk = "K" + Q("MILK") + "150Q";
const std::string Bottle = "K" + Q("BOTTLE") + "100P";
const std::string Deposit = "K" + Q("DEPOSIT") + "25FP";
const std::string Soap = "K" + Q("SOAP") + "150FS";
const std::string Crate = "K" + Q("CRATE") + "300P";

class SaleOverLink : public StationFixture {
  protected:
    std::string TablePath() const { return folder.File("articles.dbf"); }
    std::string Disk() const { return folder.Read("articles.dbf"); }
    std::string SoldOnDisk(uint32_t record) const {
        return FieldOnDisk(Disk(), record, SoldQtyField);
    }

    void OpenShop() {
        folder.Write("articles.dbf", BuildArticleDbf(Shop()));
        // One register: another one off line would have the lone CRs asked
        // for anyway.
        folder.Write("Ports.txt", "9600 /dev/ecr1\r\n");
        StartStation();
        auto error = station->OpenArticles(TablePath());
        ASSERT_FALSE(error) << error->Describe();
        BringOnline(1);
        link.written.clear();
    }

    // Messages of register 1; "" is its lone CR.
    void Play(const std::vector<std::string>& messages) {
        for (const std::string& message : messages)
            Deliver(1, message);
    }
};

struct SaleCase {
    const char* what;
    std::vector<std::string> messages;
    std::vector<std::string> replies;
    std::vector<std::pair<uint32_t, const char*>> soldQty; // row, SOLD_QTY on disk
};

const SaleCase SaleCases[] = {
    {"booked at the next message", {"12345I", ""}, {Milk}, {{0, "1.000"}}},
    {"not booked before the register confirms", {"12345I"}, {Milk}, {{0, "0.000"}}},
    {"booked by the next keys before they are answered",
     {"12345I", "4003I"},
     {Milk, "K" + Q("SOAP") + "150FS"},
     {{0, "1.000"}, {1, "0.000"}}},
    {"a keyed quantity", {"3*12345I", ""}, {"K" + Q("MILK") + "3*150Q"}, {{0, "3.000"}}},
    {"a return", {"-12345I", ""}, {"K" + Q("MILK") + "-150Q"}, {{0, "-1.000"}}},
    {"a register PLU with a price", {"4001I", ""}, {"K" + Q("EGGS") + "150L25I"}, {{4, "1.000"}}},
    {"the register's own PLU is not answered", {"120I", ""}, {}, {{0, "0.000"}}},
    {"a scanned code", {"\"12345\"", ""}, {Milk}, {{0, "1.000"}}},
    {"'E' refuses the item: nothing booked", {"12345I", "E", ""}, {Milk}, {{0, "0.000"}}},
    {"'G' refuses the item: nothing booked", {"12345I", "G", ""}, {Milk}, {{0, "0.000"}}},
    // A reply that ends no line of the link's in K has no "E" coming: an
    // "E" refuses it.
    {"'E' for a reply of one line refuses it",
     {"4005I", "E", ""},
     {"K" + Q("LEMONADE") + "90P"},
     {{5, "0.000"}}},
    // A register that carries a message out only once it is whole refuses
    // it after the station's lone CR has answered its ready.
    {"'E' after the lone CR refuses the item", {"12345I", "", "E", ""}, {Milk}, {{0, "0.000"}}},
    {"'G' after the lone CR refuses the item", {"12345I", "", "G", ""}, {Milk}, {{0, "0.000"}}},
    {"a repeat refused after the lone CR",
     {"12345I", "", "", "I", "", "E", ""},
     {Milk, "Q"},
     {{0, "1.000"}}},
    {"a keyed quantity refused after the lone CR",
     {"3*4003I", "", "E", ""},
     {"K" + Q("SOAP") + "3*150FS"},
     {{1, "0.000"}}},
    {"a linked article refused after the lone CR, its article taken",
     {"80000I", "", "", "", "E", ""},
     {Bottle, Deposit},
     {{2, "1.000"}, {3, "0.000"}}},
    {"an item the register went on from stays booked",
     {"12345I", "", "", "E", ""},
     {Milk},
     {{0, "1.000"}}},
    {"'E' for a chain replay's \"K\"",
     {"80000I", "", "", "", "L", "E", "", "", "", "", ""},
     {Bottle, Deposit, "K", "K" + Q("BOTTLE") + "-100P", "K" + Q("DEPOSIT") + "-25FP", "K"},
     {{2, "0.000"}, {3, "0.000"}}},
    {"a code not in the table books nothing",
     {"12345I", "", "99999I", "", ""},
     {Milk, "K99999I"},
     {{0, "1.000"}}},
    {"'I' alone sells one more", {"12345I", "", "I", ""}, {Milk, "Q"}, {{0, "2.000"}}},
    {"'I' alone before any article does nothing", {"I", ""}, {}, {{0, "0.000"}}},
    {"'L' voids the last item", {"12345I", "", "L", ""}, {Milk}, {{0, "0.000"}}},
    {"'L' twice voids once", {"12345I", "", "L", "L", ""}, {Milk}, {{0, "0.000"}}},
    {"a chain: the linked article follows at the next lone CR",
     {"80000I", "", "", ""},
     {Bottle, Deposit},
     {{2, "1.000"}, {3, "1.000"}}},
    {"'K' stops a chain before its linked article",
     {"80000I", "", "K", "", ""},
     {Bottle},
     {{2, "1.000"}, {3, "0.000"}}},
    {"'L' takes a whole chain back",
     {"80000I", "", "", "", "L", "", "", "", "", ""},
     {Bottle, Deposit, "K", "K" + Q("BOTTLE") + "-100P", "K" + Q("DEPOSIT") + "-25FP", "K"},
     {{2, "0.000"}, {3, "0.000"}}},
    // The register's last item is then the chain's linked article with the
    // other sign: its void key would take that back alone, splitting the
    // chain with nothing booked here. The station answers it with a clear.
    {"'L' again after a chain was taken back is answered with a clear",
     {"80000I", "", "", "", "L", "", "", "", "", "", "L", "E", ""},
     {Bottle, Deposit, "K", "K" + Q("BOTTLE") + "-100P", "K" + Q("DEPOSIT") + "-25FP", "K", "K"},
     {{2, "0.000"}, {3, "0.000"}}},
    {"a new item after a chain was taken back is voided as usual",
     {"80000I", "", "", "", "L", "", "", "", "", "", "12345I", "", "L", ""},
     {Bottle, Deposit, "K", "K" + Q("BOTTLE") + "-100P", "K" + Q("DEPOSIT") + "-25FP", "K", Milk},
     {{0, "0.000"}, {2, "0.000"}, {3, "0.000"}}},
    // The register refuses the chain's second sale: it still shows the
    // chain, and the next repeat sells the chain again.
    {"a repeat of a chain refused, then repeated again",
     {"80000I", "", "", "", "I", "E", "", "E", "I"},
     {Bottle, Deposit, "K", "K" + Q("BOTTLE") + "1*100P", "K"},
     {{2, "1.000"}, {3, "1.000"}}},
    {"'I' alone replays a whole chain",
     {"80000I", "", "", "", "I", "", "", "", ""},
     {Bottle, Deposit, "K", "K" + Q("BOTTLE") + "1*100P", "K" + Q("DEPOSIT") + "1*25FP"},
     {{2, "2.000"}, {3, "2.000"}}},

    // The next article typed while a chain owes its linked article waits:
    // the linked article is answered first, the held keys once the chain
    // is booked to its end, and 'L' then voids the last article alone.
    {"the next keys before the bottle is booked",
     {"80000I", "12345I", "", "", "L", "", "", "", ""},
     {Bottle, Deposit, Milk},
     {{0, "0.000"}, {2, "1.000"}, {3, "1.000"}}},
    {"a scan before the linked article's lone CR",
     {"80000I", "", "\"12345\"", "", "", "L", ""},
     {Bottle, Deposit, Milk},
     {{0, "0.000"}, {2, "1.000"}, {3, "1.000"}}},
    // Held keys the station does not answer go back to the register to be
    // carried out there: their echo went by while the chain was answered.
    {"held messages keep their order",
     {"80000I", "", "3*", "4003I", "", ""},
     {Bottle, Deposit, "3*", "K" + Q("SOAP") + "3*150FS"},
     {{1, "3.000"}, {2, "1.000"}, {3, "1.000"}}},
    {"'I' alone held sells the whole chain again",
     {"80000I", "", "I", "", "", "", "", "", ""},
     {Bottle, Deposit, "K", "K" + Q("BOTTLE") + "1*100P", "K" + Q("DEPOSIT") + "1*25FP"},
     {{2, "2.000"}, {3, "2.000"}}},
    {"a held scan follows a link that ends the chain silently",
     {"83000I", "", "12345I", "", "", ""},
     {"K" + Q("RING A") + "10P", "K" + Q("RING B") + "20P", Milk},
     {{0, "1.000"}, {8, "1.000"}, {9, "1.000"}}},
    // A total before the deposit is sold: the deposit is still sold with
    // its bottle, and the total ends the item after it.
    {"a total waits for the linked article",
     {"80000I", "", "X", "", "", "L", "", ""},
     {Bottle, Deposit, "X"},
     {{2, "1.000"}, {3, "1.000"}}},
    // The register refused the linked article and is in error: its
    // operator keys again from what it shows, so the held keys go.
    {"a refusal drops the held keys",
     {"80000I", "", "12345I", "E", "", "", ""},
     {Bottle, Deposit},
     {{0, "0.000"}, {2, "1.000"}, {3, "0.000"}}},
    // 'L' acts on what the register shows, the chain; the held keys were
    // never answered there and go.
    {"'L' while keys are held takes the chain back",
     {"80000I", "", "12345I", "L", "", "", "", "", "", ""},
     {Bottle, Deposit, "K", "K" + Q("BOTTLE") + "-100P", "K" + Q("DEPOSIT") + "-25FP", "K"},
     {{0, "0.000"}, {2, "0.000"}, {3, "0.000"}}},
    {"'K' before the linked article",
     {"80000I", "", "K", "12345I", "", "L", "", "", ""},
     {Bottle, Milk},
     {{0, "0.000"}, {2, "1.000"}, {3, "0.000"}}},
    // After the lone CR that closed the article's message, a refusal is
    // the article's: neither it nor its linked article is sold.
    {"'E' before the linked article refuses the article",
     {"80000I", "", "E", "12345I", "", "L", "", "", ""},
     {Bottle, Milk},
     {{0, "0.000"}, {2, "0.000"}, {3, "0.000"}}},
    // After the lone CR that closed the article's message, a refusal is
    // the article's: neither it nor its linked article is sold.
    {"'G' before the linked article refuses the article",
     {"80000I", "", "G", "12345I", "", "L", "", "", ""},
     {Bottle, Milk},
     {{0, "0.000"}, {2, "0.000"}, {3, "0.000"}}},
    {"keys held behind a chain for the register's own PLU go back to it",
     {"80000I", "120I", "", "", ""},
     {Bottle, Deposit, "120I"},
     {{2, "1.000"}, {3, "1.000"}}},
    {"a link to the register's own PLU ends the chain",
     {"82000I", "", "", "12345I", "", "L", "", "", ""},
     {Crate, Milk},
     {{0, "0.000"}, {7, "1.000"}}},

    // What the register refuses is not booked, and its last item stays the
    // one it had.
    {"an article refused, then 'L' voids the one before",
     {"12345I", "", "4003I", "E", "L", ""},
     {Milk, Soap},
     {{0, "0.000"}, {1, "0.000"}}},
    {"one more refused", {"12345I", "", "I", "E", ""}, {Milk, "Q"}, {{0, "1.000"}}},
    {"one more refused with 'G'", {"12345I", "", "I", "G", ""}, {Milk, "Q"}, {{0, "1.000"}}},
    // The item printed shows the register carried it out: a refusal after
    // it answers something else. A line of the register's own proves
    // nothing of the item.
    {"printed by the register, then a refusal",
     {"12345I", "bMILK            1.50", "G", ""},
     {Milk},
     {{0, "1.000"}}},
    {"booked at a line of the register's own, then refused",
     {"12345I", "bNOTE 1234", "G", ""},
     {Milk},
     {{0, "0.000"}}},
    {"a linked article refused, then 'L' voids the article before it",
     {"80000I", "", "", "G", "L", "", "", ""},
     {Bottle, Deposit},
     {{2, "0.000"}, {3, "0.000"}}},

    {"a scan with no digit 1 to 9 is cleared", {"\"0000\"", ""}, {"K"}, {{0, "0.000"}}},
    {"an article linked to itself is sold once",
     {"81000I", "", "", "", "", ""},
     {"K" + Q("SELF") + "50P"},
     {{6, "1.000"}}},
    {"a ring of links sells each article once",
     {"83000I", "", "", "", "", "", "", ""},
     {"K" + Q("RING A") + "10P", "K" + Q("RING B") + "20P"},
     {{8, "1.000"}, {9, "1.000"}}},
};

class SaleReplies : public SaleOverLink, public ::testing::WithParamInterface<SaleCase> {};

TEST_P(SaleReplies, RepliesAndBookingsOnDisk) {
    const SaleCase& c = GetParam();
    OpenShop();
    Play(c.messages);
    EXPECT_EQ(WrittenTo(1), c.replies);
    for (const auto& [record, soldQty] : c.soldQty)
        EXPECT_EQ(SoldOnDisk(record), soldQty) << "record " << record + 1;
}

INSTANTIATE_TEST_SUITE_P(Keys, SaleReplies, ::testing::ValuesIn(SaleCases));

// The window never takes the bookings (the journal holds them): a day of
// sales must not pile up in its memory. The newest are kept, in order.
TEST_F(SaleOverLink, BookingsNoShellTakesAreKeptNewestOnly) {
    OpenShop();
    const std::size_t sold = SaleJob::MostBookingsKept + 40;
    // Each scan books the one before it.
    Play(std::vector<std::string>(sold + 1, "12345I"));
    const std::vector<BookedSale> booked = station->TakeBookedSales();
    ASSERT_EQ(booked.size(), SaleJob::MostBookingsKept);
    EXPECT_EQ(booked.front().booking.After.SoldQty,
              std::to_string(sold - booked.size() + 1) + ".000");
    EXPECT_EQ(booked.back().booking.After.SoldQty, std::to_string(sold) + ".000");
    EXPECT_EQ(SoldOnDisk(0), std::to_string(sold) + ".000") << "every one is booked all the same";
}

TEST_F(SaleOverLink, TheBookingIsOnDiskBeforeTheRegisterHearsAnything) {
    OpenShop();
    std::vector<std::string> soldWhenAnswered; // milk/soap
    link.onWrite = [&](int32_t, const std::string&) {
        soldWhenAnswered.push_back(SoldOnDisk(0) + "/" + SoldOnDisk(1));
    };
    // Each message books the article answered before and is then answered
    // with the next one.
    Play({"12345I", "4003I", "12345I"});
    EXPECT_EQ(soldWhenAnswered,
              (std::vector<std::string>{"0.000/0.000", "1.000/0.000", "1.000/1.000"}));
}

TEST_F(SaleOverLink, BookingsAndVoidsAreHandedToTheShell) {
    OpenShop();
    Play({"3*12345I", "", "L"});
    const std::vector<BookedSale> booked = station->TakeBookedSales();
    ASSERT_EQ(booked.size(), 2u);
    EXPECT_EQ(booked[0].ecr, 1);
    EXPECT_EQ(booked[0].booking.Code, "12345");
    EXPECT_EQ(booked[0].booking.Quantity, 3.0);
    EXPECT_EQ(booked[0].booking.Amount, 450);
    EXPECT_FALSE(booked[0].booking.Void);
    EXPECT_TRUE(booked[1].booking.Void);
    EXPECT_EQ(booked[1].booking.Amount, 450);
    EXPECT_TRUE(station->TakeBookedSales().empty());
}

TEST_F(SaleOverLink, TheMonitorShowsKeysAndReply) {
    OpenShop();
    Play({"12345I"});
    EXPECT_EQ(station->monitor().Line(MonitorLine::Input), "12345I");
    EXPECT_EQ(station->monitor().Line(MonitorLine::Output), "K\"MILK\"150Q");
}

// A reply that waits in the link's queue behind a job's lines has not
// reached the register: keys it types meanwhile were typed before it heard
// of the sale. They neither book that sale nor are answered ahead of it;
// once the reply has gone and the register asks on, the sale is booked and
// the keys are answered.
TEST_F(SaleOverLink, KeysTypedBeforeTheReplyReachedTheRegisterWaitForIt) {
    OpenShop();
    link.linesAhead[1] = 2;
    Play({"12345I"});
    ASSERT_EQ(WrittenTo(1).back(), Milk);
    Play({"4003I"});
    EXPECT_TRUE(station->TakeBookedSales().empty()) << "booked before the register heard it";
    EXPECT_EQ(WrittenTo(1).back(), Milk) << "the soap answered ahead of the milk";
    // The job's two lines go, then the milk's reply; the register asks on.
    Play({"", "", "", ""});
    const std::vector<BookedSale> booked = station->TakeBookedSales();
    ASSERT_FALSE(booked.empty());
    EXPECT_EQ(booked.front().booking.Code, "12345");
    EXPECT_EQ(WrittenTo(1).back(), Soap);
}

TEST_F(SaleOverLink, PendingSalesAskForLoneCrs) {
    OpenShop();
    constexpr int32_t EmptyMessages = 0x10;
    station->FastLoop();
    EXPECT_EQ(link.readFlags.back() & EmptyMessages, 0) << "nothing pending";
    Play({"80000I"});
    station->FastLoop();
    EXPECT_NE(link.readFlags.back() & EmptyMessages, 0) << "the bottle waits to be booked";
    // The register prints the bottle: that books it (keys would end the
    // chain instead).
    Play({"bBOTTLE           1.00"});
    station->FastLoop();
    EXPECT_NE(link.readFlags.back() & EmptyMessages, 0) << "the deposit waits for a lone CR";
    Play({""});
    EXPECT_EQ(WrittenTo(1).back(), Deposit);
}

// The held scan is the operator's, not the table's: it is answered from
// the table open when its turn comes, after the deposit answered from the
// first one is booked there.
TEST_F(SaleOverLink, AHeldScanOutlivesATableChange) {
    OpenShop();
    Play({"80000I", "", "12345I"});
    station->CloseArticles();
    EXPECT_EQ(SoldOnDisk(3), "1.000");
    ASSERT_FALSE(station->OpenArticles(TablePath()));
    Play({"", ""});
    EXPECT_EQ(WrittenTo(1), (std::vector<std::string>{Bottle, Deposit, Milk}));
    EXPECT_EQ(SoldOnDisk(0), "1.000");
    EXPECT_EQ(SoldOnDisk(2), "1.000");
}

TEST_F(SaleOverLink, WithoutATableEveryCodeIsTheRegistersOwn) {
    StartStation();
    BringOnline(1);
    link.written.clear();
    Play({"12345I", ""});
    EXPECT_EQ(WrittenTo(1), std::vector<std::string>{"K12345I"});
    EXPECT_TRUE(station->TakeBookedSales().empty());
}

TEST_F(SaleOverLink, ATableThatDoesNotOpenSaysWhyOnTheMonitor) {
    StartStation();
    const auto error = station->OpenArticles(folder.File("missing.dbf"));
    ASSERT_TRUE(error);
    EXPECT_EQ(station->monitor().Line(MonitorLine::NewSkuStatus), error->Describe());
    EXPECT_EQ(station->Articles(), nullptr);
}

// The register was answered and sells the article: the sale is booked on
// the table it came from, once.
TEST_F(SaleOverLink, ClosingTheTableBooksTheSaleAnsweredFromIt) {
    OpenShop();
    Play({"12345I"});
    station->CloseArticles();
    EXPECT_EQ(SoldOnDisk(0), "1.000");
    ASSERT_FALSE(station->OpenArticles(TablePath()));
    Play({""});
    EXPECT_EQ(SoldOnDisk(0), "1.000");
}

TEST_F(SaleOverLink, AnotherTableBooksNothingAnsweredFromTheFirst) {
    OpenShop();
    folder.Write("other.dbf", BuildArticleDbf(Shop()));
    Play({"12345I"});
    ASSERT_FALSE(station->OpenArticles(folder.File("other.dbf")));
    Play({""});
    EXPECT_EQ(SoldOnDisk(0), "1.000");
    EXPECT_EQ(FieldOnDisk(folder.Read("other.dbf"), 0, SoldQtyField), "0.000");
}

// The register's last item was booked on a table now closed: its void key
// would take the item back on the register with nothing here to book, so
// it is answered with a clear; an article sold from the new table can be
// voided again.
TEST_F(SaleOverLink, TheVoidKeyCannotTakeBackAnItemOfATableSinceClosed) {
    OpenShop();
    folder.Write("other.dbf", BuildArticleDbf(Shop()));
    Play({"12345I", ""});
    ASSERT_FALSE(station->OpenArticles(folder.File("other.dbf")));
    link.written.clear();
    Play({"L"});
    EXPECT_EQ(WrittenTo(1), std::vector<std::string>{"K"});
    EXPECT_EQ(SoldOnDisk(0), "1.000");
    Play({"E", "12345I", ""});
    link.written.clear();
    Play({"L", ""});
    EXPECT_TRUE(WrittenTo(1).empty()) << "the register's void goes through";
    EXPECT_EQ(FieldOnDisk(folder.Read("other.dbf"), 0, SoldQtyField), "0.000");
}

// A refusal the register could not finish (it fell silent after its first
// byte) is still its answer: the article was not sold.
TEST_F(SaleOverLink, ARefusalCutShortIsStillARefusal) {
    const struct {
        const char* what;
        std::string answer;
        int32_t result;
        const char* sold;
    } cases[] = {
        {"E timed out", "E", ECR_RESULT_TIMEOUT, "0.000"},
        {"G cut", "G", ECR_RESULT_CUT, "0.000"},
        {"anything else broken says nothing", "12", ECR_RESULT_TIMEOUT, "1.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenShop();
        Play({"12345I"});
        Deliver(1, c.answer, c.result);
        Play({""});
        EXPECT_EQ(SoldOnDisk(0), c.sold);
        station.reset();
    }
}

// 300 x 1.005 is 301.5 in decimal: booked 302 by the station's rule, not
// 301 from the binary 1.00499999999999989...
TEST_F(SaleOverLink, AKeyedQuantityIsBookedAsTheDecimalItWas) {
    OpenShop();
    Play({"1.005*84000I", ""});
    EXPECT_EQ(FieldOnDisk(Disk(), 10, SoldAmtField), "302");
    EXPECT_EQ(FieldOnDisk(Disk(), 10, SoldQtyField), "1.005");
}

TEST_F(SaleOverLink, ARefusedBookingIsTakenBackInTheJournal) {
    OpenShop();
    Play({"12345I", "", "I", "E", ""});
    // Each line: the time, a blank, then what was done.
    std::vector<std::string> kinds;
    std::istringstream journal(folder.Read("articles.dbf.journal"));
    for (std::string line; std::getline(journal, line);)
        kinds.push_back(line.substr(line.find(' ') + 1, 4));
    EXPECT_EQ(kinds, (std::vector<std::string>{"sale", "sale", "void"}));
    EXPECT_EQ(SoldOnDisk(0), "1.000");
}

// A booking waits for its journal line only; the station's loop syncs the
// rows once the registers have been quiet for a second, and notes it in the
// journal.
TEST_F(SaleOverLink, AQuietSecondSyncsTheRowsBooked) {
    OpenShop();
    Play({"12345I", ""});
    ASSERT_EQ(station->Articles()->Unflushed(), 1u);
    clock.Advance(std::chrono::milliseconds(900));
    station->FastLoop();
    EXPECT_EQ(station->Articles()->Unflushed(), 1u);
    clock.Advance(std::chrono::milliseconds(200));
    station->FastLoop();
    EXPECT_EQ(station->Articles()->Unflushed(), 0u);
    const std::string journal = folder.Read("articles.dbf.journal");
    EXPECT_NE(journal.find(" checkpoint\n"), std::string::npos) << journal;
    EXPECT_EQ(SoldOnDisk(0), "1.000");
}

// "Default.txt" naming the table (its folder with or without the final
// "/"), and what the registers then hear.
struct StartCase {
    const char* what;
    bool tableNamed;
    bool withSlash;
    bool articlesCaption;
    bool tableThere;
    std::string reply;
    bool problemTold;
};

const StartCase StartCases[] = {
    {"the table named opens", true, true, true, true, Milk, false},
    {"the folder without its final slash", true, false, true, true, Milk, false},
    {"no table named: every code is the register's", false, true, true, true, "K12345I", false},
    {"the article feature off", true, true, false, true, "K12345I", false},
    {"a missing table is told", true, true, true, false, "K12345I", true},
};

class StartWithTable : public SaleOverLink, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartWithTable, OpensTheTableOfTheDefaults) {
    const StartCase& c = GetParam();
    if (c.tableThere) folder.Write("articles.dbf", BuildArticleDbf(Shop()));
    std::string dir = folder.Path();
    if (c.withSlash) dir += "/";
    folder.Write("Default.txt", "RevX 9 0 255 0 0 05 1 1 99 2000 24 5 20 0 0\r\n" + dir + "\r\n" +
                                    (c.tableNamed ? "articles.dbf" : "") + "\r\n");
    if (!c.articlesCaption) {
        std::string captions;
        for (int n = 0; n <= CaptionIndex::ArticlesTab; ++n)
            captions += std::to_string(n) + " '" +
                        (n == CaptionIndex::ArticlesTab
                             ? std::string()
                             : std::string(BuiltInCaptions()[static_cast<std::size_t>(n)])) +
                        "'\r\n";
        folder.Write("Captions.txt", captions);
    }
    StartStation();
    station->OpenStartupArticles();
    EXPECT_EQ(station->Articles() != nullptr, c.reply == Milk);
    EXPECT_EQ(!ui.infos.empty() && ui.infos.back().find("articles.dbf") != std::string::npos,
              c.problemTold);
    BringOnline(1);
    link.written.clear();
    Play({"12345I"});
    EXPECT_EQ(WrittenTo(1), std::vector<std::string>{c.reply});
}

INSTANTIATE_TEST_SUITE_P(DefaultTxt, StartWithTable, ::testing::ValuesIn(StartCases));

TEST_F(SaleOverLink, ARepairAtTheOpeningReachesTheMonitor) {
    OpenShop();
    Play({"12345I", ""});
    station->CloseArticles();
    // The row loses its booking as a torn write would leave it; the journal
    // line written before it puts it right.
    std::string bytes = Disk();
    bytes.replace(bytes.find("     1.000"), 10, "     0.000");
    folder.Write("articles.dbf", bytes);
    // A clean close was noted: only a table opened after a crash is checked.
    std::string journal = folder.Read("articles.dbf.journal");
    journal.erase(journal.rfind('\n', journal.size() - 2) + 1);
    folder.Write("articles.dbf.journal", journal);
    ASSERT_FALSE(station->OpenArticles(TablePath()));
    EXPECT_EQ(SoldOnDisk(0), "1.000");
    EXPECT_FALSE(station->monitor().Line(MonitorLine::NewSkuStatus).empty());
    EXPECT_FALSE(station->TakeArticleNotices().empty());
}

} // namespace
