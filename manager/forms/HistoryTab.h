#pragma once

#include "history/HistoryQuery.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class HistoryChartWidget;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QPagedPaintDevice;
class QPushButton;
class QTableWidget;
class QToolButton;

// "History": a period, what to ask and how to group it, the registers (all,
// or those picked of the ones in the history) and whether to compare with
// the period before; the trend and bar charts of the answer, its table, and
// Save as CSV, Save as PDF, Print.
class HistoryTab : public QWidget {
    Q_OBJECT
  public:
    // Gives the history to ask (the station's file, opened to read), or why
    // there is none; called at each question, so that a history made after
    // the window opened is found.
    using Opener = std::function<std::variant<std::unique_ptr<HistorySource>, std::string>()>;
    explicit HistoryTab(Opener open, QWidget* parent = nullptr);

    // Asks what the controls say. False when the history could not answer;
    // the reason is shown above the table.
    bool Ask();
    const HistoryTable& Answer() const { return answer_; }

    // Error texts, or nothing when written.
    std::optional<std::string> SaveCsv(const std::string& path) const;
    std::optional<std::string> SavePdf(const std::string& path) const;

    QComboBox* KindBox() const { return kind_; }
    QComboBox* ByBox() const { return by_; }
    QDateEdit* FromEdit() const { return from_; }
    QDateEdit* ToEdit() const { return to_; }
    QCheckBox* CompareBox() const { return compare_; }
    // "All registers" (its data 0) and a checkable entry per register that
    // the history holds (its data the register's number).
    QToolButton* RegisterButton() const { return registers_; }
    QMenu* RegisterMenu() const { return registerMenu_; }
    // Reads which registers the history holds into the picker; those picked
    // stay picked. Asking does it too.
    void FindRegisters();
    // The registers picked; none: all.
    std::vector<int> PickedRegisters() const;
    QTableWidget* Grid() const { return grid_; }
    HistoryChartWidget* Charts() const { return charts_; }
    QLabel* Message() const { return message_; }

  protected:
    // The first time the tab is shown it answers at once with what the
    // controls start with: the last month's totals by day.
    void showEvent(QShowEvent* event) override;

  private:
    void Paint(QPagedPaintDevice& device) const;
    void ChooseCsv();
    void ChoosePdf();
    void Print();
    void FindRegisters(HistorySource& source);
    void Picked(int ecr, bool checked);

    Opener open_;
    HistoryQuery asked_;
    HistoryTable answer_;
    QComboBox* kind_ = nullptr;
    QComboBox* by_ = nullptr;
    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    QCheckBox* compare_ = nullptr;
    QToolButton* registers_ = nullptr;
    QMenu* registerMenu_ = nullptr;
    QLabel* message_ = nullptr;
    HistoryChartWidget* charts_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QPushButton* saveCsv_ = nullptr;
    QPushButton* savePdf_ = nullptr;
    QPushButton* print_ = nullptr;
    bool shown_ = false;
};
