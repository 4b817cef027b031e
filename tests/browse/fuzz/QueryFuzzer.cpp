// Arbitrary text as the operator's filter over a small article table, with
// the first byte choosing the sort field: whatever it is, the query either
// fails with a message or gives records of the table, each visible and each
// once, and the file is never touched.
#include "DbfBuilder.h"
#include "articles/ArticleTable.h"
#include "browse/ArticleQuery.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

std::vector<Article> Articles() {
    std::vector<Article> articles;
    const char* names[] = {"apple", "Banana", "cherry", "APRICOT", "milk", "MILK", "coffee"};
    for (int i = 0; i < 7; ++i) {
        Article a;
        a.code = std::to_string(101 + i);
        a.name = names[i];
        a.price = std::to_string(i * 400);
        a.majorPlu = i % 2 ? "T" : "F";
        a.stockQty = std::to_string(i - 2) + ".000";
        a.minStock = "1.00";
        a.deleted = i == 3;
        articles.push_back(a);
    }
    return articles;
}

struct Fixture {
    Fixture() : bytes(BuildArticleDbf(Articles())) {
        fd = ::memfd_create("table", 0);
        Require(fd >= 0 &&
                ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
        auto opened = ArticleTable::Open("/proc/self/fd/" + std::to_string(fd),
                                         {"/dev/null", [] { return std::time_t(0); }});
        table = std::get<std::unique_ptr<ArticleTable>>(std::move(opened));
        query = std::get<std::unique_ptr<ArticleQuery>>(ArticleQuery::Open(*table, "T"));
        // Long enough for any real filter on seven rows, short enough for
        // the fuzzer to try many that run on.
        query->SetTimeLimit(std::chrono::milliseconds(20));
    }
    bool FileUnchanged() const {
        std::string now(bytes.size() + 1, '\0');
        return ::pread(fd, now.data(), now.size(), 0) == static_cast<ssize_t>(bytes.size()) &&
               now.compare(0, bytes.size(), bytes) == 0;
    }
    std::string bytes;
    int fd = -1;
    std::unique_ptr<ArticleTable> table;
    std::unique_ptr<ArticleQuery> query;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture fixture;
    if (size == 0) return 0;
    const auto fields = fixture.table->File().FieldCount();
    const std::string order = fixture.table->File().FieldAt(data[0] % fields).Name;
    const std::string condition(reinterpret_cast<const char*>(data) + 1, size - 1);
    const auto selected = fixture.query->Select(condition, order);
    if (const auto* records = std::get_if<std::vector<uint32_t>>(&selected)) {
        std::set<uint32_t> seen;
        for (const uint32_t record : *records)
            Require(fixture.table->IsVisible(record) && seen.insert(record).second);
    } else {
        Require(!std::get<std::string>(selected).empty());
    }
    Require(fixture.table->RecordCount() == 7 && fixture.FileUnchanged());
    return 0;
}
