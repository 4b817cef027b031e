#pragma once

#include "transfer/ImportPlan.h"

#include <QDialog>

#include <optional>
#include <string>

class ArticleTable;
class OperatorInterface;
class QComboBox;
class QLineEdit;

// "Reprice…" on the article tab: which rows (a browse filter), the change
// (per cent, amount added, price set) and the ending the new prices are
// rounded to. "Preview" closes it; the plan is then shown to be applied.
class RepriceDialog : public QDialog {
    Q_OBJECT
  public:
    RepriceDialog(const ArticleTable& table, OperatorInterface& ui, const QString& condition,
                  QWidget* parent = nullptr);

    // The preview of the change as filled in, or nothing (the operator was
    // told why).
    std::optional<ChangePlan> MakePlan() const;

    QLineEdit* Where() const { return where_; }
    QComboBox* Change() const { return change_; }
    QLineEdit* Amount() const { return amount_; }
    QLineEdit* RoundTo() const { return roundTo_; }

  private:
    const ArticleTable& table_;
    OperatorInterface& ui_;
    QLineEdit* where_ = nullptr;
    QComboBox* change_ = nullptr;
    QLineEdit* amount_ = nullptr;
    QLineEdit* roundTo_ = nullptr;
};
