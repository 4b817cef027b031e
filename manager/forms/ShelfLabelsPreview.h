#pragma once

#include "common/FileError.h"
#include "transfer/ShelfLabels.h"

#include <QPrintPreviewDialog>

#include <optional>
#include <vector>

class QAction;
class QPrinter;

// Draws label pages (laid out in millimetres from the paper's corner) on a
// printer, one sheet each.
void PaintLabelPages(QPrinter& printer, const std::vector<LabelPage>& pages);

// The print preview of shelf labels on A4, with "Save as PDF" beside the
// preview's own tools (the same PDF `vemo articles labels` writes).
class ShelfLabelsPreview : public QPrintPreviewDialog {
  public:
    explicit ShelfLabelsPreview(std::vector<LabelPage> pages, QWidget* parent = nullptr);

    std::optional<FileError> SaveAsPdf(const QString& path) const;
    QAction* SaveAsPdfAction() const { return saveAsPdf_; }
    const std::vector<LabelPage>& Pages() const { return pages_; }

  private:
    std::vector<LabelPage> pages_;
    QAction* saveAsPdf_ = nullptr;
};
