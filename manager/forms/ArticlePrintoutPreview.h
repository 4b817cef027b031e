#pragma once

#include "ArticlePrintout.h"
#include "common/FileError.h"

#include <QPrintPreviewDialog>

#include <optional>

class QAction;

// The print preview of the article printout on an A4 printer, with a
// "Save as PDF" action beside the preview's own tools. The time of printing
// is taken once, so the preview, the paper and the PDF agree.
class ArticlePrintoutPreview : public QPrintPreviewDialog {
  public:
    explicit ArticlePrintoutPreview(ArticlePrintoutData data, QWidget* parent = nullptr);

    // Writes the PDF to `path` whole or not at all: a failed write leaves a
    // previous file of that name as it was.
    std::optional<FileError> SaveAsPdf(const QString& path) const;
    QAction* SaveAsPdfAction() const { return saveAsPdf_; }

  private:
    void AskAndSave();

    ArticlePrintoutData data_;
    QAction* saveAsPdf_ = nullptr;
};
