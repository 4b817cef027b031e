/*
 * Keeps every audit entry once and a list of entry indexes that pass the filter, rebuilt whenever
 * the entries or the filter change. Each rebuild runs inside a model reset, so attached views drop
 * their rows and ask again. Row 0 maps through that list to the newest matching entry.
 */
#include "AuditLogModel.h"

void AuditLogModel::SetEntries(std::vector<AuditEntry> entries) {
    beginResetModel();
    entries_ = std::move(entries);
    Select();
    endResetModel();
}

void AuditLogModel::SetFilter(const AuditFilter& filter) {
    beginResetModel();
    filter_ = filter;
    Select();
    endResetModel();
}

// Walks from the last entry back to the first: with five entries where the second and fourth
// match, shown_ becomes {3, 1}, so row 0 is the later one.
void AuditLogModel::Select() {
    shown_.clear();
    for (int at = static_cast<int>(entries_.size()) - 1; at >= 0; --at)
        if (filter_.Matches(entries_[static_cast<std::size_t>(at)])) shown_.push_back(at);
}

const AuditEntry& AuditLogModel::EntryAt(int row) const {
    return entries_[static_cast<std::size_t>(shown_[static_cast<std::size_t>(row)])];
}

int AuditLogModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int AuditLogModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AuditLogModel::data(const QModelIndex& index, int role) const {
    // Rows past shown_ are refused here because EntryAt itself does not check its row.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const AuditEntry& entry = EntryAt(index.row());
    if (role == Qt::ToolTipRole && index.column() == Details)
        return QString::fromUtf8(entry.Details);
    if (role != Qt::DisplayRole) return {};
    // The log is UTF-8 throughout (the audit library makes it so).
    switch (index.column()) {
    case Time:
        return QString::fromUtf8(entry.Time);
    case User:
        return QString::fromUtf8(entry.User + "@" + entry.Station);
    case Program:
        return QString::fromUtf8(entry.Program);
    case Action:
        return QString::fromUtf8(entry.Action);
    case Ecr:
        return QString::fromUtf8(entry.Ecr);
    case Details:
        return QString::fromUtf8(entry.Details);
    default:
        return {};
    }
}

QVariant AuditLogModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return {};
    static const char* const titles[ColumnCount] = {"Time",   "User", "Program",
                                                    "Action", "ECR",  "Details"};
    // A section outside the six titles gets an empty variant rather than a read past the array.
    return section >= 0 && section < ColumnCount ? QString(titles[section]) : QVariant();
}
