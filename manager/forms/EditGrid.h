#pragma once

#include <QObject>

#include <functional>
#include <vector>

class QWidget;

// What every editing form says of a field it cannot take. The caption table
// has no entry for it, so it reads the same in every translation.
inline constexpr char WrongData[] = "Wrong data";

// The fields of an editing form as a table of rows and columns, and the one
// path every field takes: entering a field makes it the current one; leaving
// it, Enter and closing validate it; an invalid field takes the focus back,
// so neither the focus nor the page can move away from it.
class EditGrid : public QObject {
    Q_OBJECT
  public:
    EditGrid(int rows, int columns, QObject* parent);

    // Row and column counted from 1; the widget is a line edit or a check box.
    void Place(int row, int column, QWidget* field);
    QWidget* Field(int row, int column) const;

    // Checks and stores the field; true when it was valid. Shows "Wrong data"
    // itself when not.
    std::function<bool(int row, int column)> validate;
    // The field got the focus.
    std::function<void(int row, int column)> entered;
    // Enter in a field that validated.
    std::function<void(int row, int column)> enterKey;

    int Columns() const { return columns_; }
    int Row() const { return row_; }
    int Column() const { return column_; }
    bool Valid() const { return valid_; }
    void SetCurrent(int row, int column);

    // Validates the current field; on failure the focus goes back to it.
    bool ValidateCurrent();
    // The focus to a field, its text selected.
    void Focus(int row, int column);
    // While a transfer runs nothing is validated or stored: the fields are
    // read-only and show the image as it is.
    void SetReadOnly(bool readOnly);
    bool ReadOnly() const { return readOnly_; }
    // Forgets a failed validation (the page was filled again from the image).
    void Reset() { valid_ = true; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool Find(QObject* watched, int& row, int& column) const;
    void FocusBack();

    int rows_;
    int columns_;
    std::vector<QWidget*> fields_;
    int row_ = 1;
    int column_ = 1;
    bool valid_ = true;
    bool validating_ = false;
    bool readOnly_ = false;
};
