/*
 * Builds a small shop for the browser tests: it writes a two-tag index file and a five-row table,
 * opens the table, and puts an ArticleBrowser over it, the captions and a scripted operator. The
 * browser holds references to those members, so it must be reset before the table, as the tests do
 * before reopening.
 */
#pragma once

#include "ArticleFixture.h"
#include "MdxBuilder.h"
#include "ScriptedOperator.h"
#include "browse/ArticleBrowser.h"
#include "common/CaptionTable.h"

// A small shop's table opened on the article tab's core.
class BrowserFixture : public ArticleFixture {
  protected:
    void SetUp() override {
        // A production index with the bar-code key first and the names.
        TableShape shape;
        // Set alongside the articles.mdx written next; the edit view then lists the index tags
        // BAR_CODE and NAME.
        shape.mdxFlag = 1;
        folder.Write("articles.mdx",
                     BuildMdx({{"BAR_CODE", "BAR_CODE", false}, {"NAME", "UPPER(NAME)", false}}));
        // Rows are not in bar-code order, so sorted views show their sorting. Record numbers
        // follow file order: 123 is 0, 8001 is 1, 42 is 2, 7000 is 3, 555 is 4.
        WriteTable(
            {
                {"123", "Coffee beans", "1500", "1", "F", "F", "2.000", "8.000", "3000", "0",
                 "10.00"},
                {"8001", "cocoa powder", "900", "2", "F", "F", "0.000", "30.000", "0", "0", "5.00"},
                {"42", "Apples", "250", "3", "F", "F", "4.500", "1.000", "1125", "0", "2.00"},
                {"7000", "Bread", "300", "0", "T", "F", "0.000", "12.000", "0", "0", "0.00"},
                {"555", "Coffee cups", "2400", "4", "F", "F", "0.000", "3.000", "0", "0", "4.00"},
            },
            shape);
        table = Open();
        ASSERT_TRUE(table);
        browser = std::make_unique<ArticleBrowser>(*table, captions, ui, "articles.dbf");
    }

    // The bar codes of a list of records.
    std::vector<std::string> Codes(const std::vector<uint32_t>& rows) const {
        std::vector<std::string> codes;
        for (uint32_t record : rows)
            codes.emplace_back(table->Text(record, BarCodeField));
        return codes;
    }
    // "(none)" when the browser has no current row.
    std::string CurrentCode() const {
        const auto current = browser->Current();
        return current ? std::string(table->Text(*current, BarCodeField)) : "(none)";
    }

    CaptionTable captions;
    ScriptedOperator ui;
    std::unique_ptr<ArticleTable> table;
    // Declared after table, captions and ui, so it is destroyed before the objects it refers to.
    std::unique_ptr<ArticleBrowser> browser;
};
