#pragma once

#include "GridEditForm.h"

class QPushButton;
class QScrollBar;

// "Plu Editing": fifteen PLUs a page over the image's PLU table. Every valid
// field goes into the image as it is left; the panel of the current row sends
// that one PLU to the registers. Created once, shown and hidden.
class TPluEditForm : public GridEditForm {
    Q_OBJECT
  public:
    static constexpr int Rows = 15;

    explicit TPluEditForm(Station& station, QWidget* parent = nullptr);

    int FirstPlu() const { return firstPlu_; }
    QPushButton* Panel(int row) const { return panels_[row - 1]; }
    QScrollBar* ScrollBar() const { return scroll_; }
    // Column titles, 0 the PLU number.
    QLabel* Title(int column) const { return titles_[column]; }

  private:
    void Build();
    void ApplyCaptions() override;
    void FormInit() override;
    void FillPage() override;
    int RecordAt(int row) const override { return firstPlu_ + row - 1; }
    // The titles that depend on the model: the third column's and the bar code's.
    void ModelTitles();
    // The scroll range from the model's PLU count, the page within it.
    void FollowCount();
    bool Validate(int row, int column);
    void FieldEntered(int row, int column);
    void KeyEntry(int row, int column);
    void UpdateForm(int position);
    void PluClick(int row);
    void Highlight(int row);
    void Unhighlight(int row);

    QPushButton* panels_[Rows] = {};
    QLabel* titles_[7] = {};
    QScrollBar* scroll_ = nullptr;
    int firstPlu_ = 1;
};
