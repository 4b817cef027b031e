#pragma once

#include "reports/Report.h"

#include <QByteArray>
#include <QFont>

class QPagedPaintDevice;

// The report laid out on pages: a title line on each (the report's name and
// date, the page number of the count), then its lines in a fixed-pitch font
// small enough for the widest line, and for the total sales the hourly
// chart after the hourly lines. The PDF and the printer get the same pages.
// Gives the number of pages painted.
int PaintReportPages(QPagedPaintDevice& device, const Report& report, const QFont& font);

// The report as an A4 PDF document.
QByteArray ReportPdf(const Report& report, const QFont& font);
