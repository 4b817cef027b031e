/*
 * A print preview dialog that paints the article printout for the screen and for the printer from
 * one stored copy of the data, with an added action saving the same pages as PDF. The print time
 * is fixed in the constructor so every paint shows it alike. The free functions write that PDF to
 * a file in one piece and report a failure to the user.
 */
#include "ArticlePrintoutPreview.h"

#include "articles/ArticleTable.h"
#include "files/AtomicFileWriter.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrinter>
#include <QToolBar>

ArticlePrintoutPreview::ArticlePrintoutPreview(ArticlePrintoutData data, QWidget* parent)
    : QPrintPreviewDialog(parent), data_(std::move(data)) {
    // Fixing the time here keeps every repaint, the printed pages and the PDF showing the same
    // moment.
    if (!data_.PrintedAt.isValid()) data_.PrintedAt = QDateTime::currentDateTime();
    printer()->setPageLayout(ArticlePrintoutLayout());
    connect(this, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* target) { PaintArticlePrintout(*target, data_); });
    saveAsPdf_ = new QAction("Save as PDF", this);
    saveAsPdf_->setObjectName("SaveAsPdf");
    // With nothing to print the action is off, as SaveArticlePrintoutPdf would refuse anyway.
    saveAsPdf_->setEnabled(ArticlePrintoutRowCount(data_) > 0);
    connect(saveAsPdf_, &QAction::triggered, this,
            [this] { AskAndSaveArticlePrintoutPdf(this, data_); });
    // The action joins the first tool bar found among the dialog's children; without one it is
    // added to the dialog itself.
    if (auto* tools = findChild<QToolBar*>()) {
        tools->addSeparator();
        tools->addAction(saveAsPdf_);
    } else {
        addAction(saveAsPdf_);
    }
}

std::optional<FileError> SaveArticlePrintoutPdf(const QString& path,
                                                const ArticlePrintoutData& data) {
    const std::string file = QFile::encodeName(path).toStdString();
    const QByteArray pdf = ArticlePrintoutPdf(data);
    if (pdf.isEmpty()) return FileError{file, 0, "No article to print"};
    return WriteFileWhole(file,
                          std::string_view(pdf.constData(), static_cast<std::size_t>(pdf.size())));
}

bool AskAndSaveArticlePrintoutPdf(QWidget* parent, const ArticlePrintoutData& data) {
    const QString folder =
        data.Table ? QFileInfo(QFile::decodeName(data.Table->Path().c_str())).absolutePath()
                   : QString();
    const QString title = "Save as PDF";
    QString path =
        QFileDialog::getSaveFileName(parent, title, folder + "/Articles.pdf", "PDF (*.pdf)");
    if (path.isEmpty()) return false;
    // "report" becomes "report.pdf"; "report.txt" is kept as it is.
    if (QFileInfo(path).suffix().isEmpty()) path += ".pdf";
    if (const auto error = SaveArticlePrintoutPdf(path, data)) {
        QMessageBox::warning(parent, title, QString::fromStdString(error->Describe()));
        return false;
    }
    return true;
}

void ShowArticlePrintoutPreview(QWidget* parent, const ArticlePrintoutData& data) {
    ArticlePrintoutPreview preview(data, parent);
    preview.exec();
}
