/*
 * Moves a table's persistent indexes with their items across a reorder: each index's item is noted
 * before reorder runs, its new row is looked up afterwards, and the index is set to that row in
 * the same column.
 */
#include "dvr/playback/ui/reordering_table_model.h"

#include <limits>
#include <vector>

namespace dvr {

namespace {
// Marks a kept index that showed no item.
constexpr uint32_t kNoItem = std::numeric_limits<uint32_t>::max();
// Past this many kept rows their new rows are found in one pass over all rows.
constexpr qsizetype kRowsFoundOneByOne = 16;
}  // namespace

void ReorderingTableModel::Reordered(const std::function<void()>& reorder) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList kept = persistentIndexList();
    const int rows = rowCount();
    std::vector<uint32_t> keptItems;
    keptItems.reserve(size_t(kept.size()));
    for (const QModelIndex& index : kept) {
        // An invalid index, or one past the last row, keeps no item and ends invalid.
        keptItems.push_back(index.isValid() && index.row() < rows ? ItemAt(index.row()) : kNoItem);
    }
    reorder();
    std::vector<uint32_t> rowOf;  // per item, its row; only for many kept rows
    // Above 16 kept rows, one pass over all rows replaces a search over the rows for each index.
    if (kept.size() > kRowsFoundOneByOne) {
        rowOf.assign(Items(), kNoItem);
        for (int row = 0; row < rows; ++row) {
            rowOf[ItemAt(row)] = uint32_t(row);
        }
    }
    const auto rowOfItem = [&](uint32_t item) {
        if (!rowOf.empty()) {
            return rowOf[item] == kNoItem ? -1 : int(rowOf[item]);
        }
        for (int row = 0; row < rows; ++row) {
            if (ItemAt(row) == item) {
                return row;
            }
        }
        return -1;
    };
    QModelIndexList moved;
    moved.reserve(kept.size());
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const int row = keptItems[size_t(i)] == kNoItem ? -1 : rowOfItem(keptItems[size_t(i)]);
        // An item that is no longer listed leaves an invalid index.
        moved.append(row < 0 ? QModelIndex() : index(row, kept[i].column()));
    }
    changePersistentIndexList(kept, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

}  // namespace dvr
