/*
 * Presents the browser's view as a Qt table: each grid column maps to a table field through the
 * mode's column list, each grid row to a record number kept in rows_. Cells are read and decoded
 * from the table on every data() call, so nothing is cached per cell. An edit is parsed by the
 * field's type, encoded and handed to the browser, which may refuse it; refusals and accepted
 * edits are announced by signals. mode_ and rows_ are snapshots, so Reset() must follow any change
 * to the browser's rows or mode.
 */
#include "ArticleGridModel.h"

#include "articles/ArticleFields.h"
#include "browse/PrintSelection.h"

#include <QBrush>
#include <QColor>

#include <optional>
#include <unordered_map>

namespace {

// N and F fields count as numbers: they align right and their edits are parsed as doubles.
bool IsNumeric(const DbfField& field) {
    return field.Type == 'N' || field.Type == 'F';
}

} // namespace

// mode_ and rows_ copy the browser's state as it is now and stay so until Reset() takes them
// again.
ArticleGridModel::ArticleGridModel(ArticleBrowser& browser, const PrintSelection& selection,
                                   QObject* parent)
    : QAbstractTableModel(parent), browser_(browser), selection_(selection), mode_(browser.Mode()),
      rows_(browser.ViewRows()), codec_(browser.Table()) {}

int ArticleGridModel::rowCount(const QModelIndex& parent) const {
    // A table model has no child rows, so any valid parent has none.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ArticleGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(ColumnsOf(mode_).size());
}

int ArticleGridModel::FieldOf(int column) const {
    // at() throws std::out_of_range for a column outside the mode's list rather than reading past
    // it.
    return ColumnsOf(mode_).at(static_cast<std::size_t>(column));
}

uint32_t ArticleGridModel::RecordAt(int row) const {
    return rows_.at(static_cast<std::size_t>(row));
}

QVariant ArticleGridModel::data(const QModelIndex& index, int role) const {
    // A row past the snapshot yields an empty value.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const ArticleTable& table = browser_.Table();
    const auto field = static_cast<std::size_t>(FieldOf(index.column()));
    const uint32_t record = RecordAt(index.row());
    const DbfField& definition = table.File().FieldAt(field);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // Logical fields show as "T" or "F", letters setData accepts back.
        if (definition.Type == 'L') return table.Logical(record, field) ? "T" : "F";
        return codec_.Decode(table.Text(record, field));
    case Qt::TextAlignmentRole:
        // The sale figures stand centred, as the operator knows them.
        if (field == SoldQtyField || field == SoldAmtField || field == StockQtyField)
            return int(Qt::AlignCenter);
        if (IsNumeric(definition)) return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        // A row deleted since the browse view was built stays until it is rebuilt.
        if (!table.IsVisible(record)) return QBrush(Qt::gray);
        return {};
    default:
        return {};
    }
}

QVariant ArticleGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    const std::string& name = browser_.FieldNames().at(static_cast<std::size_t>(FieldOf(section)));
    const bool browse = mode_ == BrowseMode::Browse;
    // Only browse mode marks headers; a column counts as chosen when the print selection gives it
    // a slot.
    const bool chosen = browse && selection_.SlotOfColumn(section) != 0;
    switch (role) {
    case Qt::DisplayRole:
        // In browse mode the print selection supplies the title, given the field name; in edit
        // mode the field name shows as it is.
        return QString::fromStdString(browse ? selection_.Title(section, name) : name);
    case Qt::BackgroundRole:
        return QBrush(chosen ? QColor(Qt::blue) : QColor(0xC0, 0xC0, 0xC0));
    case Qt::ForegroundRole:
        return QBrush(chosen ? QColor(Qt::white) : QColor(Qt::black));
    default:
        return {};
    }
}

Qt::ItemFlags ArticleGridModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // Both the snapshot mode and the browser's present mode must be edit, so a grid not yet reset
    // after leaving edit mode cannot write; the bar code field is never editable.
    if (index.isValid() && mode_ == BrowseMode::Edit && browser_.Mode() == BrowseMode::Edit &&
        FieldOf(index.column()) != BarCodeField)
        flags |= Qt::ItemIsEditable;
    return flags;
}

// The grid's text goes to the field as its type reads it; what does not fit
// the field is refused by the table with its reason, and nothing is written.
bool ArticleGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // flags() is checked again so a call that does not come through the view obeys the same rules.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    const ArticleTable& table = browser_.Table();
    const auto field = static_cast<std::size_t>(FieldOf(index.column()));
    const DbfField& definition = table.File().FieldAt(field);
    const QString text = value.toString().trimmed();
    DbfValue stored;
    if (IsNumeric(definition)) {
        bool ok = false;
        const double number = text.isEmpty() ? 0.0 : text.toDouble(&ok);
        if (!text.isEmpty() && !ok) {
            emit EditRefused(QString("\"%1\" is not a number").arg(text));
            return false;
        }
        stored = number;
    } else if (definition.Type == 'L') {
        const QString upper = text.toUpper();
        // Case is ignored: empty, "n" or "f" store false, "t" or "y" store true.
        if (!(upper.isEmpty() || upper == "T" || upper == "F" || upper == "Y" || upper == "N")) {
            emit EditRefused(QString("\"%1\" is not T or F").arg(text));
            return false;
        }
        stored = upper == "T" || upper == "Y";
    } else {
        // A character the table's code page cannot hold is refused, not
        // stored as some other character.
        const auto encoded = codec_.EncodeExact(value.toString());
        if (!encoded) {
            emit EditRefused(
                QString("\"%1\" has characters this table cannot hold").arg(value.toString()));
            return false;
        }
        stored = *encoded;
    }
    const uint32_t record = RecordAt(index.row());
    // SetField gives a reason when it refuses and nothing when the value was written.
    if (auto refusal = browser_.SetField(record, field, stored)) {
        emit EditRefused(QString::fromStdString(*refusal));
        return false;
    }
    // A changed key may move the row; the tab reads the view again when the
    // browser says its rows moved.
    emit dataChanged(index, index);
    emit Edited();
    return true;
}

void ArticleGridModel::Reset() {
    // A mode change swaps the column list, so persistent indexes cannot carry over; a full reset
    // drops them.
    if (browser_.Mode() != mode_) {
        beginResetModel();
        mode_ = browser_.Mode();
        rows_ = browser_.ViewRows();
        endResetModel();
        return;
    }
    emit layoutAboutToBeChanged();
    // Each held index's record is noted before rows_ is replaced, since afterwards its row number
    // would point into the new view.
    const QModelIndexList held = persistentIndexList();
    std::vector<std::optional<uint32_t>> records;
    records.reserve(static_cast<size_t>(held.size()));
    for (const QModelIndex& at : held)
        records.push_back(at.row() < rowCount() ? std::optional(RecordAt(at.row())) : std::nullopt);
    rows_ = browser_.ViewRows();
    // Where each record held on to stands now, in one pass over the new view.
    std::unordered_map<uint32_t, int> rowOf;
    for (const auto& record : records)
        if (record) rowOf.emplace(*record, -1);
    size_t left = rowOf.size();
    for (size_t row = 0; row < rows_.size() && left > 0; ++row)
        if (auto at = rowOf.find(rows_[row]); at != rowOf.end() && at->second < 0) {
            at->second = static_cast<int>(row);
            --left;
        }
    QModelIndexList to;
    to.reserve(held.size());
    for (qsizetype i = 0; i < held.size(); ++i) {
        const auto& record = records[static_cast<size_t>(i)];
        const int row = record ? rowOf.at(*record) : -1;
        // A record no longer in the view gets an invalid index, which drops the current row or
        // open editor held on it.
        to.append(row < 0 ? QModelIndex() : index(row, held[i].column()));
    }
    changePersistentIndexList(held, to);
    emit layoutChanged();
}

void ArticleGridModel::TitlesChanged() {
    // Only the headers' titles and colours are read again; the rows stay as they are.
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}
