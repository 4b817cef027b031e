#pragma once

#include "ArticleText.h"

#include "browse/ArticleBrowser.h"

#include <QAbstractTableModel>

#include <vector>

class PrintSelection;

// The grid's rows: the records of the browser's present view, each field
// read from the table in memory when the grid paints it, so that a table of
// a million rows costs no more to show than its visible page. Edits in edit
// mode go through the browser, one field at a time.
//
// The model keeps the view's records as the grid last read them, so that when
// rows come, go or move (a register's scan inserts one) every row the grid
// holds on to (the current one, an open editor) follows its record.
class ArticleGridModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    ArticleGridModel(ArticleBrowser& browser, const PrintSelection& selection,
                     QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The field grid column `column` shows in the present mode.
    int FieldOf(int column) const;
    uint32_t RecordAt(int row) const;

    // The rows or the mode changed: the grid reads everything again. Within
    // one mode the rows the grid holds on to move with their records.
    void Reset();
    void TitlesChanged();

  signals:
    // An edit the table refused, with its reason.
    void EditRefused(const QString& reason);
    // An edit reached the table.
    void Edited();

  private:
    ArticleBrowser& browser_;
    const PrintSelection& selection_;
    BrowseMode mode_;
    std::vector<uint32_t> rows_;
    // One decoder for every cell the grid paints.
    mutable ArticleCodec codec_;
};
