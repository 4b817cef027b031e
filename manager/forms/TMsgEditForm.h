#pragma once

#include "GridEditForm.h"
#include "edit/MsgEdit.h"

#include <vector>

class QLabel;
class QPushButton;
class QScrollBar;

// "Messages Editing": header, trailer, message lines and cashier names in one
// list of fifteen visible lines. It edits a copy of the texts, written back
// into the image when the form is hidden. Created once, shown and hidden.
class TMsgEditForm : public GridEditForm {
    Q_OBJECT
  public:
    static constexpr int Rows = 15;

    explicit TMsgEditForm(Station& station, QWidget* parent = nullptr);

    void Render() override;
    // The working copy into the image now, as hiding the form would: before
    // the window saves, programs or quits, so that what is on screen counts.
    void Flush();

    QLineEdit* Edit(int row) const;
    QLabel* Label(int row) const { return labels_[row - 1]; }
    QScrollBar* ScrollBar() const { return scroll_; }
    QPushButton* CenterButton() const { return center_; }
    int FirstEntry() const { return firstEntry_; }

  protected:
    void hideEvent(QHideEvent* event) override;

  private:
    void Build();
    void ApplyCaptions() override;
    void FormInit() override;
    void FillPage() override;
    bool StoreRow(int row);
    void WriteBackCopy();
    void KeyEntry(int row);
    void UpdateForm(int position);
    void CenterLine();

    QLabel* labels_[Rows] = {};
    QLabel* titles_[2] = {};
    QScrollBar* scroll_ = nullptr;
    QPushButton* center_ = nullptr;
    std::vector<MsgEdit::Entry> entries_;
    int firstEntry_ = 1;
};
