#pragma once

#include "transfer/ImportPlan.h"

#include <QDialog>

class ArticleTable;
class OperatorInterface;
class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

// The preview of an import or a price change: how the file was read, the
// counts, and the new, changed and refused rows; "Apply" writes it as one
// batch. Refused rows keep "Apply" off unless the operator ticks "Skip
// refused rows".
class ChangePlanDialog : public QDialog {
    Q_OBJECT
  public:
    ChangePlanDialog(ChangePlan plan, ArticleTable& table, OperatorInterface& ui,
                     QWidget* parent = nullptr);

    // Writes the batch; on success the dialog closes as accepted and the
    // operator is told what was written, on failure told why.
    void Apply();
    bool Applied() const { return applied_; }
    const ChangePlan& Plan() const { return plan_; }

    QLabel* Summary() const { return summary_; }
    QTableWidget* Rows() const { return rows_; }
    QCheckBox* SkipRefused() const { return skipRefused_; }
    QPushButton* ApplyButton() const { return apply_; }

    // The most rows listed; the counts above them cover all.
    static constexpr int MostRowsShown = 5000;

  private:
    void FillRows();
    void FollowSkip();

    ChangePlan plan_;
    ArticleTable& table_;
    OperatorInterface& ui_;
    bool applied_ = false;
    QLabel* summary_ = nullptr;
    QTableWidget* rows_ = nullptr;
    QCheckBox* skipRefused_ = nullptr;
    QPushButton* apply_ = nullptr;
};
