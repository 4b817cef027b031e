// Arbitrary key texts from a register through the sale dialogue, over a
// small article table with links, a chain, register PLUs and an in-store
// code: lines of the input are the register's messages, an empty line its
// lone CR. Nothing may crash, and nothing may be booked outside the table.
#include "DbfBuilder.h"

#include "articles/ArticleLookup.h"
#include "articles/ArticleSales.h"
#include "articles/ArticleTable.h"
#include "image/CharacterTable.h"
#include "sale/SaleDialogue.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Aborts rather than asserts, so a broken rule is reported by libFuzzer as a crash whether or not
// NDEBUG is defined.
void Require(bool condition) {
    if (!condition) std::abort();
}

const std::string& TableBytes() {
    // Built on the first call and shared by every input. The links of the last three records form
    // a loop, 80000 to 80001 to 80002 and back to 80000, and the prices include a negative and a
    // zero.
    static const std::string bytes = BuildArticleDbf({
        {.code = "12345", .name = "MILK", .price = "150", .major = "2"},
        {.code = "4001", .name = "EGGS", .price = "150", .major = "25", .majorPlu = "T"},
        {.code = "4003", .name = "SOAP", .price = "333", .major = "12"},
        {.code = "80000", .name = "BOTTLE", .price = "100", .link = "80001"},
        {.code = "80001", .name = "DEPOSIT", .price = "25", .major = "9", .link = "80002"},
        {.code = "80002", .name = "CRATE", .price = "-5", .major = "0", .link = "80000"},
        {.code = "2123456000000", .name = "HAM", .price = "1000", .major = "3"},
        {.code = "2999999000000", .name = "FREE", .price = "0", .major = "3"},
    });
    return bytes;
}

// Every booking must name a record that the table reports as visible, or the run aborts.
void Check(const ArticleTable& table, const SaleOutcome& outcome) {
    for (const SaleBooking& booking : outcome.Bookings)
        Require(table.IsVisible(booking.Record));
}

// Plays one register message. A sale left pending by the step before is booked first, with its
// pending quantity, and checked like any other booking. An empty line does nothing unless a chain
// is waiting; then it becomes the next linked code, keyed as an item with I.
void Message(ArticleTable& table, const CharacterTable& characters, SaleContext& sale,
             std::string text) {
    if (sale.salePending) Check(table, RecordArticleSale(&table, sale, 1, sale.quantity));
    if (text.empty()) {
        if (!sale.chainNext) return;
        sale.chainNext = false;
        text = sale.itemPrefix + sale.linkCode + "I";
    }
    sale.inText = std::move(text);
    SplitToken(sale);
    const SaleStep step = HandleTokens(sale, {&table, &characters, 1});
    Check(table, step.booked);
    Require(sale.keyDigits.size() <= 14);
    Require(sale.chain.counter >= -ArticleSaleChain::Entries &&
            sale.chain.counter < ArticleSaleChain::Entries);
    sale.outMsg.clear();
    sale.outputText.clear();
}

// Returns a descriptor of an anonymous in-memory file that holds the bytes, or -1 after a short
// write, or memfd_create's own negative result.
int MemoryFile(const std::string& bytes) {
    const int fd = ::memfd_create("sale", 0);
    if (fd >= 0 && ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const CharacterTable characters;
    // Fresh files are made for every input, so a journal written by one input never reaches the
    // next.
    const int tableFd = MemoryFile(TableBytes());
    const int journalFd = MemoryFile("");
    if (tableFd >= 0 && journalFd >= 0) {
        // Opening through /proc/self/fd opens the file anew at offset 0, although MemoryFile left
        // its own offset at the end.
        auto opened = ArticleTable::Open(
            "/proc/self/fd/" + std::to_string(tableFd),
            {"/proc/self/fd/" + std::to_string(journalFd), [] { return std::time_t(0); }});
        Require(std::holds_alternative<std::unique_ptr<ArticleTable>>(opened));
        ArticleTable& table = *std::get<std::unique_ptr<ArticleTable>>(opened);
        SaleContext sale;
        const std::string_view input(reinterpret_cast<const char*>(data), size);
        std::size_t start = 0;
        // start may equal the size, so a final newline yields one more empty message: 12I followed
        // by two newlines plays 12I and then two lone CRs.
        for (int messages = 0; start <= input.size() && messages < 64; ++messages) {
            const std::size_t end = std::min(input.find('\n', start), input.size());
            Message(table, characters, sale, std::string(input.substr(start, end - start)));
            start = end + 1;
        }
    }
    if (tableFd >= 0) ::close(tableFd);
    if (journalFd >= 0) ::close(journalFd);
    return 0;
}
