#pragma once

#include "ShownImage.h"
#include "edit/FieldRule.h"

#include <QWidget>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

class EditGrid;
class KeyboardTarget;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class Station;

// What the editing forms over a grid of fields share: made once and shown and
// hidden, read-only while a transfer runs, the last field validated when the
// form closes or hides, and the on-screen keyboard's target kept to their own
// description fields. An open form follows the image: whatever changes it (a
// file loaded, a read, a programming run, another form) is shown at the
// window's next turn, and what the operator typed and has not left stays.
class GridEditForm : public QWidget {
    Q_OBJECT
  public:
    // The menu item: shows the form unless it is shown already, then its captions.
    void ShowForm();
    // Follows a transfer starting or ending (read-only meanwhile) and the
    // image changing.
    virtual void Render();
    // Before a transfer or a save starts: the field being typed is validated
    // and stored as if it were left. False when it is wrong ("Wrong data"
    // shown, the focus back on it).
    virtual bool CommitTyped();

    // Row and column counted from 1.
    QWidget* Field(int row, int column) const;
    // The row of the field that has, or last had, the focus.
    int CurrentRow() const;
    // The text field the on-screen keyboard types into, if any.
    QLineEdit* KeyboardTarget() const { return keyboardTarget_; }
    // The program's one keyboard target, which this form sets as its fields
    // get the focus.
    void UseKeyboard(::KeyboardTarget* keyboard) { keyboard_ = keyboard; }

  protected:
    GridEditForm(Station& station, const char* objectName, int rows, int columns, QWidget* parent);

    // A fresh show: the first field current, the page filled from the image.
    virtual void FormInit() = 0;
    // The page again from the image (the fields through the grid's Show).
    virtual void FillPage() = 0;
    // The image changed under the open form: the page again, the field being
    // typed kept with its record unless a transfer started or ended (what was
    // typed before went in as it started; nothing is typed while it runs).
    // A field that failed and whose record is gone from the page no longer
    // holds the form.
    void Refill(bool keepTyped);
    // What the form keeps of the image besides its fields, made again before
    // the page is filled from a changed image.
    virtual void FollowImage() {}
    // Which record of the image the row shows (a PLU, a list entry), so that
    // a text being typed stays with it when the page moves; 0 for none.
    virtual int RecordAt(int row) const { return row; }
    // Each time the menu item shows the form; a form whose captions are set
    // once, when it is made, leaves this empty.
    virtual void ApplyCaptions() {}

    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    bool Busy() const;
    // The start of every FormInit: first field current, nothing failed, and
    // editable unless a transfer runs.
    void ResetGrid();
    void SetKeyboardTarget(QLineEdit* edit);

    QLineEdit* LineEdit(int row, int column) const;
    QCheckBox* CheckBox(int row, int column) const;
    // Captions along row 0 of the layout.
    static void AddTitles(QGridLayout* layout, std::span<QLabel*> titles);
    // Shows or hides every field of the row.
    void ShowRow(int row, bool shown);
    // A check box validated, and so stored, as it is clicked.
    QCheckBox* NewCheckBox(int row, int column);
    // The field into the grid and the layout, named `name` and the row.
    void PlaceField(QGridLayout* layout, int row, int column, QWidget* field, const char* name);

    // The field's text as the registers take it ("1" or "0" for a box);
    // empty when it holds a character they cannot print.
    static std::optional<std::string> FieldText(QWidget* field);
    // "Wrong data" for a refused field, the image's revision for a stored
    // one; false when the field must be typed again.
    bool Settle(EditOutcome outcome);
    // This form wrote into the image: the window redraws what follows it,
    // and this form, which shows what it wrote, is not filled again.
    void ImageEditedHere() { shownImage_.EditedHere(); }

    Station& station_;
    EditGrid* grid_ = nullptr;
    // Set when the form closes after a valid last field: nothing is
    // validated from then until the next show.
    bool closing_ = false;
    // Whether the page was last drawn under a transfer.
    bool busyDrawn_ = false;
    ShownImage shownImage_;

  private:
    QLineEdit* keyboardTarget_ = nullptr;
    ::KeyboardTarget* keyboard_ = nullptr;
};
