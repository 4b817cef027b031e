/*
 * A row-selecting table view set up for very large tables, whose post and cancel calls end the
 * edit open at the current cell, either handing the editor's text to the model first or throwing
 * it away.
 */
#include "ArticleGrid.h"

#include <QHeaderView>

ArticleGrid::ArticleGrid(QWidget* parent) : QTableView(parent) {
    setObjectName("DBGrid1");
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    // Fixed row heights: the view then never measures a million rows.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Each row is the font's line height plus 6 pixels, so 13-pixel text gives 19-pixel rows.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultSectionSize(90);
    horizontalHeader()->setStretchLastSection(true);
    setWordWrap(false);
}

bool ArticleGrid::PostEdit() {
    // Only the editor at the current index is looked up; with no editor there nothing is done.
    QWidget* editor = indexWidget(currentIndex());
    if (!editor) return false;
    // The editor's text reaches the model's setData before the editor closes; closing first would
    // lose it.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

bool ArticleGrid::CancelEdit() {
    QWidget* editor = indexWidget(currentIndex());
    if (!editor) return false;
    closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    return true;
}
