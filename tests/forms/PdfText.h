#pragma once

// A PDF the program wrote, read back with poppler's tools (Debian
// poppler-utils), so that the tests see what a reader of the file sees.
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

inline bool PdfToolsMissing() {
    for (const char* tool : {"pdftotext", "pdfinfo", "pdftoppm"})
        if (QStandardPaths::findExecutable(tool).isEmpty()) return true;
    return false;
}

// The page count pdfinfo finds, or -1 when it does not read the file.
inline int PdfPageCount(const QString& path) {
    QProcess info;
    info.start("pdfinfo", {path});
    if (!info.waitForFinished(10000) || info.exitCode() != 0) return -1;
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    const qsizetype at = text.indexOf("Pages:");
    if (at < 0) return -1;
    return text.mid(at + 6).split('\n').front().trimmed().toInt();
}

// The text of each page, laid out as on the page.
inline QStringList PdfPageTexts(const QString& path) {
    QProcess text;
    text.start("pdftotext", {"-layout", path, "-"});
    if (!text.waitForFinished(10000)) return {};
    QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split('\f');
    // pdftotext ends every page with a form feed, the last one included.
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

// A page drawn in grey at `dpi`, lines without smoothing so that a thin rule
// comes out as whole dark pixels.
inline QImage PdfPageImage(const QString& path, int page, int dpi, const QString& root) {
    QProcess draw;
    const QString number = QString::number(page);
    draw.start("pdftoppm", {"-r", QString::number(dpi), "-gray", "-aaVector", "no", "-f", number,
                            "-l", number, "-singlefile", path, root});
    if (!draw.waitForFinished(10000) || draw.exitCode() != 0) return {};
    return QImage(root + ".pgm");
}
