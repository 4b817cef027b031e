/*
 * Runs CSV text through ReadCsv and then PreviewImport against a given article table, so tests can
 * check the resulting ChangePlan. TryPreview returns the reader's FileError unchanged when reading
 * fails, and otherwise the preview's own result. Preview wraps it, recording a failed assertion
 * and returning an empty plan on error. Figures builds options with TakeFigures set, and RowOf and
 * Reasons pick out one plan row and join its reasons.
 */
#pragma once

#include "ArticleFixture.h"

#include "transfer/ArticleCsv.h"
#include "transfer/CsvReader.h"
#include "transfer/ImportPreview.h"

// A table on disk and CSV text run through the reader and the preview.
class TransferFixture : public ArticleFixture {
  protected:
    std::variant<ChangePlan, FileError> TryPreview(const ArticleTable& table,
                                                   const std::string& csv,
                                                   const ImportOptions& options = {}) {
        auto read = ReadCsv(csv, "in.csv");
        if (auto* error = std::get_if<FileError>(&read)) return *error;
        return PreviewImport(table, std::get<CsvDocument>(read), "in.csv", options);
    }
    ChangePlan Preview(const ArticleTable& table, const std::string& csv) {
        auto plan = TryPreview(table, csv);
        if (auto* error = std::get_if<FileError>(&plan)) {
            ADD_FAILURE() << error->Describe();
            return {};
        }
        return std::get<ChangePlan>(std::move(plan));
    }
    static ImportOptions Figures(bool take = true) {
        ImportOptions options;
        options.TakeFigures = take;
        return options;
    }
    static const PlanRow* RowOf(const ChangePlan& plan, const std::string& code) {
        for (const PlanRow& row : plan.Rows)
            if (row.Code == code) return &row;
        // Returns the first row with that code, or null when none matches, so callers must check
        // before dereferencing.
        return nullptr;
    }
    static std::string Reasons(const PlanRow& row) {
        std::string text;
        for (const std::string& reason : row.Reasons)
            text += reason + "; ";
        // Every reason ends with "; ", the last one too; a row with no reasons gives an empty
        // string.
        return text;
    }
};
