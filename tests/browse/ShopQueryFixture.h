/*
 * Gives query tests a small article table and an ArticleQuery on it, reopened whenever a test
 * needs other rows, with helpers that turn returned record numbers into bar codes.
 */
#pragma once

#include "ArticleFixture.h"
#include "browse/ArticleQuery.h"

#include <gtest/gtest.h>

using Records = std::vector<uint32_t>;
using Codes = std::vector<std::string>;

// A small shop: names in mixed case, prices that sort differently as text,
// stock at, below and above the reorder level, and one deleted row that
// every filter below would otherwise select.
inline std::vector<Article> ShopArticles() {
    // Fills only the fields these filters use; the rest keep Article's defaults.
    auto article = [](std::string code, std::string name, std::string price, std::string plu,
                      std::string sold, std::string stock, std::string min) {
        Article a;
        a.code = std::move(code), a.name = std::move(name), a.price = std::move(price);
        a.majorPlu = std::move(plu), a.soldQty = std::move(sold), a.stockQty = std::move(stock);
        a.minStock = std::move(min);
        return a;
    };
    // Prices 9, 10, 100, 1000, 1001, 1500 and 2500 order differently as numbers and as text, and a
    // stock of 3 against a minimum of 3 sits exactly at the reorder level.
    std::vector<Article> articles = {
        article("101", "apple", "9", "F", "0.000", "10.000", "5.00"),
        article("102", "Banana", "1500", "T", "2.000", "1.000", "5.00"),
        article("103", "cherry", "100", "F", "0.000", "-2.000", "0.00"),
        article("104", "APRICOT", "2500", "F", "1.500", "20.000", "5.00"),
        article("105", "milk", "1000", "F", "0.000", "3.000", "3.00"),
        article("106", "MILK", "10", "T", "0.000", "0.000", "0.00"),
        article("107", "coffee", "1001", "F", "0.500", "4.500", "4.75"),
        article("999", "zzz gone", "5000", "T", "9.000", "-9.000", "5.00"),
    };
    // The deleted row matches most filters, so any result holding 999 would show deleted rows
    // getting through.
    articles.back().deleted = true;
    return articles;
}

// The seven live codes in file order, which is what a query with no condition returns.
inline const Codes AllCodes = {"101", "102", "103", "104", "105", "106", "107"};

class ShopQuery : public ArticleFixture {
  protected:
    void SetUp() override { Reopen(ShopArticles()); }

    // Another table in place of the shop's, and a query on it.
    void Reopen(const std::vector<Article>& articles, TableShape shape = {}) {
        // The query is released before the table it was opened on, and both before the file is
        // rewritten.
        query.reset();
        table.reset();
        WriteTable(articles, std::move(shape));
        table = Open();
        ASSERT_TRUE(table);
        // This is the table name that the tests' filters quote in their SQL.
        query = OpenQuery("ArticlesIta.DBF");
        ASSERT_TRUE(query);
    }

    std::unique_ptr<ArticleQuery> OpenQuery(const std::string& name) {
        auto opened = ArticleQuery::Open(*table, name);
        if (auto* error = std::get_if<std::string>(&opened)) {
            // Reported as a non-fatal failure with a null result, which the ASSERT in Reopen then
            // stops on.
            ADD_FAILURE() << "query open failed: " << *error;
            return nullptr;
        }
        return std::get<std::unique_ptr<ArticleQuery>>(std::move(opened));
    }

    Codes CodesOf(const std::variant<Records, std::string>& selected) const {
        if (auto* error = std::get_if<std::string>(&selected)) {
            ADD_FAILURE() << "query failed: " << *error;
            return {};
        }
        Codes codes;
        for (const uint32_t record : std::get<Records>(selected))
            codes.emplace_back(table->Text(record, 0));
        return codes;
    }

    Codes Select(const std::optional<std::string>& condition, std::string_view order) {
        return CodesOf(query->Select(condition, order));
    }

    std::unique_ptr<ArticleTable> table;
    std::unique_ptr<ArticleQuery> query;
};
