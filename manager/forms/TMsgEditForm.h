#pragma once

#include "GridEditForm.h"
#include "edit/MsgEdit.h"

#include <vector>

class QLabel;
class QPushButton;
class QScrollBar;

// "Messages Editing": header, trailer, message lines and cashier names in one
// list of fifteen visible lines. It edits a copy of the texts; the lines the
// operator changed are written back into the image when the form is hidden.
// When the image changes under the open form the copy is made again from it,
// the changes not yet written back kept. Created once, shown and hidden.
class TMsgEditForm : public GridEditForm {
    Q_OBJECT
  public:
    static constexpr int Rows = 15;

    explicit TMsgEditForm(Station& station, QWidget* parent = nullptr);

    void Render() override;
    // The line being typed and the changed lines into the image now, as
    // hiding the form would: before the window saves, programs or quits, so
    // that what is on screen counts. False when the line being typed holds a
    // character no register prints.
    bool CommitTyped() override;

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
    void FollowImage() override;
    int RecordAt(int row) const override;
    MsgEdit::Labels Labels() const;
    void SetWidths();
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
