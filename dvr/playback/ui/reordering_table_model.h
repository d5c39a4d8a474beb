// A table whose rows change their order as a whole (a new sort, new rows merged into the sort)
// while the user's selection and current row stay with the items they were on. Each row shows
// an item with a number of its own that does not change with the order.
#pragma once

#include <QAbstractTableModel>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace dvr {

class ReorderingTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The item shown in a row, in the order that stands.
    virtual uint32_t ItemAt(int row) const = 0;

protected:
    // One more than the highest item number.
    virtual size_t Items() const = 0;
    // Runs reorder, which changes the order of the rows but not their number, and moves the
    // persistent indexes (selection, current row) with their items.
    void Reordered(const std::function<void()>& reorder);
};

}  // namespace dvr
