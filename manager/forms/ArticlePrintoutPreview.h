#pragma once

#include "ArticlePrintout.h"
#include "common/FileError.h"

#include <QPrintPreviewDialog>

#include <optional>

class QAction;

// Writes the printout's PDF to `path` whole or not at all: a failed write
// leaves a previous file of that name as it was. Refused with no row to print.
std::optional<FileError> SaveArticlePrintoutPdf(const QString& path,
                                                const ArticlePrintoutData& data);
// Asks for the file (the table's folder, "Articles.pdf" offered; ".pdf"
// added to a name without an extension) and saves it there; a failure is
// shown in a message box. Gives whether the file was written.
bool AskAndSaveArticlePrintoutPdf(QWidget* parent, const ArticlePrintoutData& data);

// The print preview of the article printout on an A4 printer, with a
// "Save as PDF" action beside the preview's own tools. The time of printing
// is taken once, so the preview, the paper and the PDF agree.
class ArticlePrintoutPreview : public QPrintPreviewDialog {
  public:
    explicit ArticlePrintoutPreview(ArticlePrintoutData data, QWidget* parent = nullptr);

    // The PDF of what the preview shows, printed at the same time.
    std::optional<FileError> SaveAsPdf(const QString& path) const {
        return SaveArticlePrintoutPdf(path, data_);
    }
    QAction* SaveAsPdfAction() const { return saveAsPdf_; }

  private:
    ArticlePrintoutData data_;
    QAction* saveAsPdf_ = nullptr;
};
