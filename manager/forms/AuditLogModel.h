#pragma once

#include "audit/AuditEntry.h"
#include "audit/AuditFilter.h"

#include <QAbstractTableModel>

#include <vector>

// The audit log's entries as a table, newest first, through a filter. The
// entries are held once; the filter keeps only the indexes it lets through,
// so a log of a hundred thousand lines is one vector and one list of rows.
class AuditLogModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { Time, User, Program, Action, Ecr, Details, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void SetEntries(std::vector<AuditEntry> entries);
    void SetFilter(const AuditFilter& filter);
    const std::vector<AuditEntry>& Entries() const { return entries_; }
    // The entry a row shows.
    const AuditEntry& EntryAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    void Select();

    std::vector<AuditEntry> entries_;
    AuditFilter filter_;
    std::vector<int> shown_; // indexes into entries_, newest first
};
