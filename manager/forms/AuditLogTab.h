#pragma once

#include "audit/AuditLog.h"

#include <QWidget>

#include <string>
#include <utility>

class AuditLogModel;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTableView;

// "Log": the audit log, read-only, newest first, with a filter (text,
// action, first and last day). A line above the table says whether the
// chain holds and, when it does not, names the first entry that does not
// follow. The file is read in one pass into one model, whenever the tab is
// shown and the file has changed since, or on Reload.
class AuditLogTab : public QWidget {
    Q_OBJECT
  public:
    explicit AuditLogTab(std::string logPath, QWidget* parent = nullptr);

    // Reads the log again; false when it could not be read (the line above
    // the table says why).
    bool Load();
    // Load, when the file's size or time changed since the last one.
    void LoadWhenChanged();

    AuditLogModel* Model() const { return model_; }
    QTableView* Table() const { return table_; }
    QLabel* ChainLine() const { return chain_; }
    QLabel* CountLine() const { return count_; }
    QLineEdit* FilterText() const { return text_; }
    QComboBox* ActionBox() const { return action_; }
    QCheckBox* FromBox() const { return fromOn_; }
    QDateEdit* FromEdit() const { return from_; }
    QCheckBox* ToBox() const { return toOn_; }
    QDateEdit* ToEdit() const { return to_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void ApplyFilter();
    void FillActions();
    void ShowChain(const QString& text, bool broken);

    AuditLog log_;
    bool loaded_ = false;
    std::pair<long long, long long> loadedStamp_;
    AuditLogModel* model_ = nullptr;
    QLabel* chain_ = nullptr;
    QLabel* count_ = nullptr;
    QLineEdit* text_ = nullptr;
    QComboBox* action_ = nullptr;
    QCheckBox* fromOn_ = nullptr;
    QDateEdit* from_ = nullptr;
    QCheckBox* toOn_ = nullptr;
    QDateEdit* to_ = nullptr;
    QTableView* table_ = nullptr;
};
