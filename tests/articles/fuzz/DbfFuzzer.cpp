// Arbitrary bytes as an article table file: the header, the field
// descriptors and the records go through the station's reader, its bar-code
// key, the look-up and the ordered views. The same bytes are read as a
// production index file too. Nothing may crash or read out of bounds.
#include "articles/ArticleLookup.h"
#include "articles/ArticleTable.h"
#include "articles/ArticleViews.h"
#include "articles/MdxTags.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

void Exercise(ArticleTable& table) {
    const DbfFile& file = table.File();
    for (uint32_t record = 0; record < table.RecordCount() && record < 64; ++record) {
        for (std::size_t field = 0; field < file.FieldCount(); ++field) {
            Require(file.Field(record, field).size() ==
                    static_cast<std::size_t>(file.FieldAt(field).Width));
            (void)table.Number(record, field);
            (void)table.Logical(record, field);
        }
        const std::string code(table.Text(record, BarCodeField));
        if (const auto found = table.FindCode(code))
            Require(table.Text(*found, BarCodeField) == code);
        SaleContext sale;
        sale.keyDigits = code;
        ArticleLookupResult result;
        if (LookupArticle(&table, sale, result)) Require(table.IsVisible(result.record));
    }
    (void)RowsOrderedBy(table, NameField, true);
    (void)RowsOrderedBy(table, PriceField);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)ParseMdxTags(bytes);
    if (auto parsed = ParseDbfHeader(bytes, size); auto* header = std::get_if<DbfHeader>(&parsed))
        Require(header->RecordOffset(header->RecordCount) <= size);
    // The whole table path, from a file in memory.
    const int fd = ::memfd_create("table", 0);
    if (fd < 0) return 0;
    if (::write(fd, data, size) == static_cast<ssize_t>(size)) {
        const std::string path = "/proc/self/fd/" + std::to_string(fd);
        auto opened = ArticleTable::Open(path, {"/dev/null", [] { return std::time_t(0); }});
        if (auto* table = std::get_if<std::unique_ptr<ArticleTable>>(&opened)) Exercise(**table);
    }
    ::close(fd);
    return 0;
}
