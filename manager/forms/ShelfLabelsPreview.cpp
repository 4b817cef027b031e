/*
 * Paints shelf label pages on a printer and wraps that in a print preview with a Save as PDF
 * action. PaintLabelPages turns each page's millimetre frames, bars and texts into printer dots
 * and draws one page per sheet. The preview's paintRequested signal repaints from the stored
 * pages, and Save as PDF asks for a path and writes the PDF built from the same pages as a whole
 * file.
 */
#include "ShelfLabelsPreview.h"

#include "files/AtomicFileWriter.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QPrinter>
#include <QToolBar>

void PaintLabelPages(QPrinter& printer, const std::vector<LabelPage>& pages) {
    // Full page puts the origin at the paper's corner rather than inside the printer margins,
    // matching the layout's coordinates.
    printer.setFullPage(true);
    QPainter painter(&printer);
    // A painter that did not start on the printer leaves the function without drawing anything.
    if (!painter.isActive()) return;
    // Millimetres from the paper's corner, in the printer's own dots: a
    // painter scaled down to millimetres would lay text out in sizes below
    // one unit.
    const double dots = printer.resolution() / 25.4;
    const auto box = [dots](const DrawnBox& b) {
        return QRectF(b.X * dots, b.Y * dots, b.Width * dots, b.Height * dots);
    };
    for (std::size_t n = 0; n < pages.size(); ++n) {
        if (n > 0) printer.newPage();
        const LabelPage& page = pages[n];
        // Frames are gray outlines 0.1 mm wide with no fill; the bars below are filled black with
        // no outline.
        painter.setPen(QPen(Qt::gray, 0.1 * dots));
        painter.setBrush(Qt::NoBrush);
        for (const DrawnBox& frame : page.Frames)
            painter.drawRect(box(frame));
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        for (const DrawnBox& bar : page.Bars)
            painter.drawRect(box(bar));
        painter.setPen(Qt::black);
        for (const DrawnText& text : page.Texts) {
            QFont font("Helvetica");
            font.setBold(text.Bold);
            // Points become pixels at 72 points per inch: 9 points at 600 dots per inch gives 75
            // pixels, and never less than 1.
            font.setPixelSize(
                std::max(1, static_cast<int>(text.SizePt / 72 * printer.resolution())));
            // Letters as typed ("ff" stays two letters for a reader of the PDF).
            font.setLetterSpacing(QFont::PercentageSpacing, 100.01);
            painter.setFont(font);
            // The point is the text's baseline start, in millimetres from the paper's corner.
            painter.drawText(QPointF(text.X * dots, text.Y * dots),
                             QString::fromStdString(text.Text));
        }
    }
}

ShelfLabelsPreview::ShelfLabelsPreview(std::vector<LabelPage> pages, QWidget* parent)
    : QPrintPreviewDialog(parent), pages_(std::move(pages)) {
    setObjectName("ShelfLabelsPreview");
    printer()->setPageSize(QPageSize(QPageSize::A4));
    connect(this, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* target) { PaintLabelPages(*target, pages_); });
    saveAsPdf_ = new QAction("Save as PDF", this);
    saveAsPdf_->setObjectName("SaveAsPdf");
    saveAsPdf_->setEnabled(!pages_.empty());
    connect(saveAsPdf_, &QAction::triggered, this, [this] {
        QString path =
            QFileDialog::getSaveFileName(this, "Save as PDF", "Labels.pdf", "PDF (*.pdf)");
        if (path.isEmpty()) return;
        // A name without a suffix gets ".pdf": "labels" becomes "labels.pdf".
        if (QFileInfo(path).suffix().isEmpty()) path += ".pdf";
        if (const auto error = SaveAsPdf(path))
            QMessageBox::warning(this, "Save as PDF", QString::fromStdString(error->Describe()));
    });
    // With the preview's toolbar found, the action sits after a separator beside its tools;
    // otherwise it is attached to the dialog itself.
    if (auto* tools = findChild<QToolBar*>()) {
        tools->addSeparator();
        tools->addAction(saveAsPdf_);
    } else {
        addAction(saveAsPdf_);
    }
}

std::optional<FileError> ShelfLabelsPreview::SaveAsPdf(const QString& path) const {
    // The path is converted to the file system's encoding for the file writer and for the error
    // text.
    const std::string file = QFile::encodeName(path).toStdString();
    // Without pages nothing is written, and the error carries code 0 with its message.
    if (pages_.empty()) return FileError{file, 0, "No label to print"};
    return WriteFileWhole(file, LabelsPdf(pages_));
}
