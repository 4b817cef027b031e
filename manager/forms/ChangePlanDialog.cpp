/*
 * Shows a ChangePlan for review: how the file was read, the counts by status, a table of the rows
 * that are not unchanged, and an Apply button whose state follows the plan and the skip box. Apply
 * hands the plan's batch to the ArticleTable in one call and reports the outcome through the
 * operator interface. The plan's What field chooses between the import wording and the
 * price-change wording throughout.
 */
#include "ChangePlanDialog.h"

#include "articles/ArticleTable.h"
#include "common/OperatorInterface.h"
#include "transfer/PlanText.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString Utf8(const std::string& text) {
    // The explicit length converts the whole string, embedded zero bytes included.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString StatusText(PlanStatus status) {
    return Utf8(PlanStatusWord(status));
}

QString Blank(const std::string& text) {
    // An empty value shows as "(blank)", so a cleared field reads differently from no text at all.
    return text.empty() ? QString("(blank)") : Utf8(text);
}

// "PRICE 150 → 160, NAME MILK → MILK 1L"; a new row's values; a refusal's reasons.
QString WhatText(const PlanRow& row) {
    QStringList parts;
    // A refused row lists only its reasons, joined by semicolons.
    if (row.Status == PlanStatus::Refused) {
        for (const std::string& reason : row.Reasons)
            parts << Utf8(reason);
        return parts.join("; ");
    }
    // New rows list each field's new value only, other rows the old and the new; notes follow in
    // parentheses.
    for (const FieldChange& change : row.Changes)
        parts << Utf8(change.Field) + " " +
                     (row.Status == PlanStatus::New
                          ? Blank(change.New)
                          : Blank(change.Old) + QString::fromUtf8(" \u2192 ") + Blank(change.New));
    QString text = parts.join(", ");
    for (const std::string& note : row.Notes)
        text += " (" + Utf8(note) + ")";
    return text;
}

} // namespace

ChangePlanDialog::ChangePlanDialog(ChangePlan plan, ArticleTable& table, OperatorInterface& ui,
                                   QWidget* parent)
    : QDialog(parent), plan_(std::move(plan)), table_(table), ui_(ui) {
    setObjectName("ChangePlanDialog");
    const bool import = plan_.What == "import";
    setWindowTitle(import ? "Import Articles" : "Price Change");
    auto* layout = new QVBoxLayout(this);
    summary_ = new QLabel;
    summary_->setObjectName("Summary");
    summary_->setWordWrap(true);
    layout->addWidget(summary_);
    rows_ = new QTableWidget;
    rows_->setObjectName("Rows");
    layout->addWidget(rows_, 1);
    skipRefused_ = new QCheckBox("Skip refused rows");
    skipRefused_->setObjectName("SkipRefused");
    layout->addWidget(skipRefused_);
    auto* buttons = new QDialogButtonBox;
    apply_ = buttons->addButton("Apply", QDialogButtonBox::AcceptRole);
    apply_->setObjectName("Apply");
    buttons->addButton(QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &ChangePlanDialog::Apply);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(skipRefused_, &QCheckBox::toggled, this, &ChangePlanDialog::FollowSkip);

    QString text;
    if (import) {
        text = "File " + Utf8(plan_.Source) + ": " + Utf8(plan_.Encoding) + ", separator \"" +
               QChar(plan_.Separator) + "\", decimal mark \"" + QChar(plan_.DecimalMark) + "\"";
        if (!plan_.IgnoredColumns.empty()) {
            QStringList ignored;
            for (const std::string& column : plan_.IgnoredColumns)
                ignored << Utf8(column);
            text += "\nColumns left out: " + ignored.join(", ");
        }
        if (!plan_.IgnoredFigures.empty()) {
            QStringList figures;
            for (const std::string& column : plan_.IgnoredFigures)
                figures << Utf8(column);
            text += "\nSale figures left out, the table's are kept: " + figures.join(", ");
        }
    } else {
        text = "Rows where " + Utf8(plan_.Source);
    }
    text += QString("\nNew: %1   Changed: %2   Unchanged: %3   Refused: %4")
                .arg(plan_.Count(PlanStatus::New))
                .arg(plan_.Count(PlanStatus::Changed))
                .arg(plan_.Count(PlanStatus::Unchanged))
                .arg(plan_.Count(PlanStatus::Refused));
    summary_->setText(text);
    // The skip box appears only when some row cannot be taken.
    skipRefused_->setVisible(!plan_.AllTakeable());
    FillRows();
    FollowSkip();
    resize(760, 480);
}

void ChangePlanDialog::FillRows() {
    const bool import = plan_.What == "import";
    rows_->setColumnCount(4);
    rows_->setHorizontalHeaderLabels({"Status", import ? "Line" : "", "Code", "What"});
    // Column 1 holds the source line and is hidden for a price change, which is why its header is
    // left empty.
    rows_->setColumnHidden(1, !import);
    rows_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rows_->verticalHeader()->setVisible(false);
    rows_->horizontalHeader()->setStretchLastSection(true);
    // Rows are counted first so the table gets exactly the rows it lists, capped at MostRowsShown:
    // with 7000 changed rows, 5000 are listed.
    int shown = 0;
    for (const PlanRow& row : plan_.Rows)
        shown += row.Status != PlanStatus::Unchanged;
    rows_->setRowCount(std::min(shown, MostRowsShown));
    int at = 0;
    for (const PlanRow& row : plan_.Rows) {
        if (row.Status == PlanStatus::Unchanged) continue;
        if (at >= MostRowsShown) break;
        rows_->setItem(at, 0, new QTableWidgetItem(StatusText(row.Status)));
        rows_->setItem(at, 1, new QTableWidgetItem(QString::number(row.Line)));
        rows_->setItem(at, 2, new QTableWidgetItem(Utf8(row.Code)));
        rows_->setItem(at, 3, new QTableWidgetItem(WhatText(row)));
        ++at;
    }
}

void ChangePlanDialog::FollowSkip() {
    // Apply needs at least one new or changed row; a plan of only unchanged and refused rows
    // leaves it off even with the box ticked.
    const bool something = plan_.Count(PlanStatus::New) + plan_.Count(PlanStatus::Changed) > 0;
    apply_->setEnabled(something && (plan_.AllTakeable() || skipRefused_->isChecked()));
}

void ChangePlanDialog::Apply() {
    // Apply is public, so it checks the button's state itself instead of relying on a disabled
    // button not being clicked.
    if (!apply_->isEnabled()) return;
    auto applied = table_.ApplyBatch(plan_.Batch());
    // On a FileError the dialog stays open and applied_ stays false.
    if (auto* error = std::get_if<FileError>(&applied)) {
        ui_.ShowInfo("Nothing was written: " + error->Describe());
        return;
    }
    const BatchOutcome& outcome = std::get<BatchOutcome>(applied);
    applied_ = true;
    ui_.ShowInfo("Written: " + std::to_string(outcome.Changed) + " changed, " +
                 std::to_string(outcome.Added) + " new");
    // applied_ is set before accept, so Applied reads true once the dialog's exec returns.
    accept();
}
