#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QPageLayout>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ArticleTable;
class QPagedPaintDevice;
class QWidget;

// What the article printout prints: the browse view's records in its order,
// the chosen fields.
struct ArticlePrintoutData {
    const ArticleTable* Table = nullptr;
    std::vector<uint32_t> Rows;      // records, in the browse view's order
    std::vector<std::string> Fields; // the chosen fields' names, slot 1 first (up to 7)
    QDateTime PrintedAt;             // invalid: the time the pages are painted
};

// A4 portrait, 10 mm margins on every side.
QPageLayout ArticlePrintoutLayout();

// The rows the printout prints: those of the view not deleted since.
std::size_t ArticlePrintoutRowCount(const ArticlePrintoutData& data);

// Paints the pages on any paged device (printer, PDF writer): the title on
// the first page, the column header and the page number on every page, one
// row per record, the count of rows at the foot of the last page. Records
// deleted since the view was built are left out. Returns the number of pages;
// with no row to print nothing is painted and it returns 0.
int PaintArticlePrintout(QPagedPaintDevice& device, const ArticlePrintoutData& data);

// The printout as an A4 PDF document; empty when there is no row to print.
QByteArray ArticlePrintoutPdf(const ArticlePrintoutData& data);

// The print preview of the printout, from which it is printed or saved as PDF.
void ShowArticlePrintoutPreview(QWidget* parent, const ArticlePrintoutData& data);
