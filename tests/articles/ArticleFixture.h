#pragma once

#include "DbfBuilder.h"
#include "TempFolder.h"
#include "articles/ArticleTable.h"

#include <gtest/gtest.h>

#include <ctime>
#include <memory>

// Noon of a day, local time, as the wall clock the table is given.
inline std::time_t LocalNoon(int year, int month, int day) {
    std::tm when{};
    when.tm_year = year - 1900;
    when.tm_mon = month - 1;
    when.tm_mday = day;
    when.tm_hour = 12;
    when.tm_isdst = -1;
    return std::mktime(&when);
}

// A table file in a folder of its own, opened with a clock the test sets.
class ArticleFixture : public ::testing::Test {
  protected:
    std::string TablePath() const { return folder.File("articles.dbf"); }
    std::string JournalPath() const { return TablePath() + ".journal"; }

    void WriteTable(const std::vector<Article>& articles, TableShape shape = {}) {
        folder.Write("articles.dbf", BuildArticleDbf(articles, shape));
    }
    std::string FileBytes() const { return folder.Read("articles.dbf"); }
    std::string JournalText() const { return folder.Read("articles.dbf.journal"); }

    std::variant<std::unique_ptr<ArticleTable>, FileError> TryOpen() {
        return ArticleTable::Open(TablePath(), {"", [this] { return now; }});
    }
    std::unique_ptr<ArticleTable> Open() {
        auto opened = TryOpen();
        if (auto* error = std::get_if<FileError>(&opened)) {
            ADD_FAILURE() << "open failed: " << error->Describe();
            return nullptr;
        }
        return std::get<std::unique_ptr<ArticleTable>>(std::move(opened));
    }

    TempFolder folder;
    std::time_t now = LocalNoon(2026, 3, 4);
};
