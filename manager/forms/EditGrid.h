#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

// What every editing form says of a field it cannot take. The caption table
// has no entry for it, so it reads the same in every translation.
inline constexpr char WrongData[] = "Wrong data";

// The fields of an editing form as a table of rows and columns, and the one
// path every field takes: entering a field makes it the current one; leaving
// it, Enter and closing validate it; an invalid field takes the focus back,
// so neither the focus nor the page can move away from it.
//
// The grid knows what it last showed in each field. A field the operator has
// not changed since is not validated when it is left: it holds the image's
// value, or an older one when the image changed under the form, and neither
// is written back.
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

    int Rows() const { return rows_; }
    int Columns() const { return columns_; }
    int Row() const { return row_; }
    int Column() const { return column_; }
    bool Valid() const { return valid_; }
    void SetCurrent(int row, int column);

    // A field's text, or a box's state, as the image gives it: what the field
    // shows until the operator changes it. A text the field already shows is
    // left alone (the caret and the selection stay).
    void Show(int row, int column, const QString& text);
    void Show(int row, int column, bool checked);
    // The operator changed the field since it was shown or last validated.
    bool Typed(int row, int column) const;
    // The current field's text while it is typed and not yet left.
    std::optional<QString> TypedText() const;
    // Puts that text back after the page was shown again.
    void Retype(const QString& text);

    // Validates the current field; on failure the focus goes back to it.
    bool ValidateCurrent();
    // The operator leaves the current field (or the page moves, a transfer or
    // a save starts, the form closes): validated when it was typed.
    bool LeaveCurrent();
    bool Validating() const { return validating_; }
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
    size_t At(int row, int column) const;
    // The text a field shows, "1" or "0" for a box.
    static QString Content(const QWidget* field);

    std::vector<QWidget*> fields_;
    std::vector<QString> shown_;
    int row_ = 1;
    int column_ = 1;
    bool valid_ = true;
    bool validating_ = false;
    bool readOnly_ = false;
};
