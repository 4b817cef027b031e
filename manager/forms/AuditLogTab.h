#pragma once

#include "audit/AuditLog.h"

#include <QWidget>

#include <string>
#include <utility>
#include <variant>

class AuditLogModel;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTableView;
class QThread;

// "Log": the audit log, read-only, newest first, with a filter (text,
// action, first and last day). A line above the table says whether the
// chain holds and, when it does not, names the first entry that does not
// follow. The file is read in one pass into one model, whenever the tab is
// shown and the file has changed since, or on Reload; a long log is read
// on a thread of its own, so that the window goes on meanwhile.
class AuditLogTab : public QWidget {
    Q_OBJECT
  public:
    explicit AuditLogTab(std::string logPath, QWidget* parent = nullptr);
    ~AuditLogTab() override;

    // Reads the log again, now; false when it could not be read (the line
    // above the table says why).
    bool Load();
    // Reads it on a thread of its own and shows it once read; a second
    // request while one is read reads again after it.
    void LoadInBackground();
    // LoadInBackground, when the file's size or time changed since the last
    // reading.
    void LoadWhenChanged();
    bool IsReading() const { return reader_ != nullptr; }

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
    using Reading = std::variant<AuditReading, FileError>;
    void Show(Reading read, bool exists);
    void ApplyFilter();
    void FillActions();
    void ShowChain(const QString& text, bool broken);

    AuditLog log_;
    bool loaded_ = false;
    QThread* reader_ = nullptr;
    bool readAgain_ = false;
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
