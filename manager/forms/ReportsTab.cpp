/*
 * Holds the report memo, an hourly chart and the Save, Zeroize and Print buttons. Render reads the
 * station's report state when its revision moves, sets which buttons are enabled, and replaces
 * memo and chart only when the raise-request count changed. Save and Zeroize hand the request to
 * the station and emit StationChanged so the window redraws. Print opens a preview that paints the
 * current report with the same page layout as the saved PDF.
 */
#include "ReportsTab.h"

#include "HourlyChart.h"
#include "ReceiptFont.h"
#include "ReportPages.h"
#include "StationText.h"
#include "common/CaptionIndex.h"
#include "engine/Station.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

ReportsTab::ReportsTab(Station& station, QWidget* parent) : QWidget(parent), station_(station) {
    auto* layout = new QVBoxLayout(this);
    reportWin_ = new QPlainTextEdit;
    reportWin_->setObjectName("ReportWin");
    reportWin_->setReadOnly(true);
    reportWin_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Lines are never wrapped, so wide columns stay aligned and are reached with the horizontal
    // bar.
    reportWin_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    reportWin_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The report's lines are what the operator reads: they have most of the
    // tab, the chart a fifth of it.
    layout->addWidget(reportWin_, 4);
    chart_ = new HourlyChartWidget;
    layout->addWidget(chart_, 1);
    auto* buttons = new QHBoxLayout;
    saveRep_ = new QPushButton;
    saveRep_->setObjectName("SaveRep");
    zeroEcr_ = new QPushButton;
    zeroEcr_->setObjectName("ZeroEcr");
    // Print keeps this fixed text; ApplyCaptions sets only the other two buttons.
    print_ = new QPushButton("Print");
    print_->setObjectName("PrintRep");
    for (QPushButton* button : {saveRep_, zeroEcr_, print_}) {
        // All three stay disabled until the first Render sets them from the station's report
        // state.
        button->setEnabled(false);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    connect(saveRep_, &QPushButton::clicked, this, &ReportsTab::Save);
    connect(zeroEcr_, &QPushButton::clicked, this, &ReportsTab::Zeroize);
    connect(print_, &QPushButton::clicked, this, &ReportsTab::Print);
}

void ReportsTab::ApplyCaptions() {
    saveRep_->setText(FromStation(station_.Caption(CaptionIndex::SaveReport)));
    zeroEcr_->setText(FromStation(station_.Caption(CaptionIndex::Zeroize)));
    reportWin_->setFont(ReceiptFont(station_.defaults().receiptFontName));
}

bool ReportsTab::Render(const StationChanges& now) {
    // False means nothing new is in the memo; the caller learns of a new report only through the
    // true at the end.
    if (!drawn_.Changed(now.reports)) return false;
    const ReportState& reports = station_.reports();
    saveRep_->setEnabled(reports.saveEnabled);
    zeroEcr_->setEnabled(reports.zeroEnabled);
    print_->setEnabled(reports.current.has_value());
    // A new report replaces the memo; the buttons alone do not touch it.
    if (!reportDrawn_.Changed(reports.raiseRequests)) return false;
    QStringList lines;
    if (reports.current)
        for (const std::string& line : reports.current->Lines)
            lines << FromStation(line);
    reportWin_->setPlainText(lines.join('\n'));
    // The chart gets the hourly sales of the current report, or nothing when there is no report or
    // it has no hourly part.
    chart_->SetSales(reports.current ? reports.current->Hourly : std::nullopt);
    // An emptied memo also returns false: true means a report is now showing.
    return reports.current.has_value();
}

void ReportsTab::Save() {
    const QFont font = ReceiptFont(station_.defaults().receiptFontName);
    station_.SaveReportAsked(
        [&font](const Report& report) { return ReportPdf(report, font).toStdString(); });
    emit StationChanged();
}

void ReportsTab::Zeroize() {
    station_.ZeroRegisters();
    emit StationChanged();
}

void ReportsTab::Print() {
    const ReportState& reports = station_.reports();
    if (!reports.current) return;
    QPrinter printer;
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPrintPreviewDialog preview(&printer, this);
    // The report is copied, so every repaint of the preview draws the same report; the lambda's
    // references stay valid because exec blocks until the dialog closes.
    const Report report = *reports.current;
    const QFont font = ReceiptFont(station_.defaults().receiptFontName);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [&report, &font](QPrinter* target) { PaintReportPages(*target, report, font); });
    preview.exec();
}
