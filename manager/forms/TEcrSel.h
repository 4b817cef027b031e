#pragma once

#include <QDialog>

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class Station;

// "Select ECR to Contact": the modeless dialog that asks which registers a
// transfer goes to. It draws the station's selection model and hands every
// click back to it.
class TEcrSel : public QDialog {
    Q_OBJECT
  public:
    explicit TEcrSel(Station& station, QWidget* parent = nullptr);

    // Draws the model; shows, hides or raises the dialog as it says.
    void Render();

    QCheckBox* CheckBox(int ecr) const { return checkBoxes_[static_cast<size_t>(ecr)]; }
    QRadioButton* RadioButton(int ecr) const { return radioButtons_[static_cast<size_t>(ecr)]; }
    QLineEdit* PasswordEdit() const { return maskEdit1_; }
    QLineEdit* ServiceEdit() const { return maskEdit2_; }
    QPushButton* OkButton() const { return button1_; }
    QPushButton* CancelButton() const { return button2_; }

  public slots:
    void Button1Click();
    void Button2Click();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void FormCreate();

    Station& station_;
    QGroupBox* groupBox1_ = nullptr;
    std::array<QCheckBox*, 9> checkBoxes_{};
    std::array<QRadioButton*, 9> radioButtons_{};
    QLabel* label1_ = nullptr;
    QLabel* label2_ = nullptr;
    QLineEdit* maskEdit1_ = nullptr;
    QLineEdit* maskEdit2_ = nullptr;
    QPushButton* button1_ = nullptr;
    QPushButton* button2_ = nullptr;
    uint64_t raisedFor_ = 0;
    bool rendering_ = false;
};
