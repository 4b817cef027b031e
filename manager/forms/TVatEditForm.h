#pragma once

#include <QWidget>

class EditGrid;
class QLabel;
class QLineEdit;
class Station;

// "VAT Rates Editing": one percentage per VAT code, as many codes as the
// model has. Created once, shown and hidden.
class TVatEditForm : public QWidget {
    Q_OBJECT
  public:
    static constexpr int Rows = 9;

    explicit TVatEditForm(Station& station, QWidget* parent = nullptr);

    void ShowForm();
    void Render();

    QLineEdit* Field(int row) const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void Build();
    void ApplyCaptions();
    void FormInit();
    void FillPage();
    bool Validate(int row);
    bool Busy() const;

    Station& station_;
    EditGrid* grid_ = nullptr;
    QLabel* labels_[Rows] = {};
    QLabel* titles_[2] = {};
    bool closing_ = false;
    bool busyDrawn_ = false;
};
