/*
 * Collects a price change for article rows: a filter condition, the kind of change, an amount and
 * an ending to round to. Preview runs MakePlan, which parses the rule, selects the rows matching
 * the condition and builds a plan; on any error the operator is shown the message and the dialog
 * stays open. The plan built on Preview is not kept, so acceptance only means the fields form a
 * valid plan and MakePlan can be called again to get it.
 */
#include "RepriceDialog.h"

#include "ArticleText.h"
#include "common/OperatorInterface.h"
#include "transfer/PriceRule.h"
#include "transfer/TransferCommands.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

RepriceDialog::RepriceDialog(const ArticleTable& table, OperatorInterface& ui,
                             const QString& condition, QWidget* parent)
    : QDialog(parent), table_(table), ui_(ui) {
    setObjectName("RepriceDialog");
    setWindowTitle("Price Change");
    auto* form = new QFormLayout(this);
    where_ = new QLineEdit(condition);
    where_->setObjectName("Where");
    form->addRow("Rows where", where_);
    change_ = new QComboBox;
    change_->setObjectName("Change");
    // The order of these items must match the kinds array in MakePlan, which maps the index to a
    // rule kind.
    change_->addItems({"Per cent", "Add amount", "Set price"});
    form->addRow("Change", change_);
    amount_ = new QLineEdit;
    amount_->setObjectName("Amount");
    form->addRow("By", amount_);
    roundTo_ = new QLineEdit;
    roundTo_->setObjectName("RoundTo");
    roundTo_->setPlaceholderText("e.g. 9: prices ending in 9");
    form->addRow("Round to ending", roundTo_);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton("Preview", QDialogButtonBox::AcceptRole)->setObjectName("Preview");
    buttons->addButton(QDialogButtonBox::Cancel);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // The dialog closes only when a plan could be made; otherwise the operator was already
        // told why.
        if (MakePlan()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

std::optional<ChangePlan> RepriceDialog::MakePlan() const {
    using Kind = PriceRule::Kind;
    const Kind kinds[] = {Kind::Percent, Kind::Add, Kind::Set};
    // currentIndex is -1 when nothing is selected; that is clamped to 0, a per-cent change.
    const Kind kind = kinds[std::max(0, change_->currentIndex())];
    auto rule = PriceRule::Parse(kind, amount_->text().trimmed().toStdString(),
                                 roundTo_->text().trimmed().toStdString());
    if (auto* why = std::get_if<std::string>(&rule)) {
        ui_.ShowInfo(*why);
        return std::nullopt;
    }
    // The typed condition is converted to the article table's text; an empty one selects every row
    // and is labelled "(all rows)" in the plan.
    const std::string condition = ToArticleText(table_, where_->text().trimmed());
    auto rows = SelectRecords(table_, condition);
    if (auto* why = std::get_if<std::string>(&rows)) {
        ui_.ShowInfo(*why);
        return std::nullopt;
    }
    // Both error cases returned above, so the variants here hold the rows and the rule.
    return PlanReprice(table_, std::get<std::vector<uint32_t>>(rows), std::get<PriceRule>(rule),
                       condition.empty() ? std::string("(all rows)") : condition);
}
