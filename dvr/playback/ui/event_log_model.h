// The viewer's list: a table over the lines a search keeps in its LogStore (per line twelve
// bytes, each distinct text once), so a search of years lists millions of lines in little
// memory. A cell's text is formed when its row is drawn. The rows stand sorted by one column,
// lines of an equal value in the order they were found (reversed when the order is
// descending). An order of many rows is worked out on a thread of its own: meanwhile the rows
// keep the order they had and the list can be used; lines found meanwhile take their places
// with it.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "dvr/playback/log_order.h"
#include "dvr/playback/log_store.h"
#include "platform/bounded_worker.h"

namespace dvr {

class EventLogModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kTimeColumn = 0, kSourceColumn = 1, kEventColumn = 2, kColumns = 3 };
    // Up to this many rows an order is worked out on the window's thread, at once.
    static constexpr size_t kRowsOrderedAtOnce = size_t(1) << 16;

    explicit EventLogModel(QObject* parent = nullptr);
    ~EventLogModel() override;

    void SetHeadings(const QStringList& headings);
    // Empties the list; the lines of store are listed as the search publishes them. The sort
    // stays.
    void Reset(std::shared_ptr<const LogStore> store);
    void Clear() { Reset(nullptr); }
    // The search has published its lines up to batch.lines; they take their places in the sort.
    void Publish(const LogBatch& batch);
    // Every line published stands in its row in the sort asked for.
    bool Settled() const;

    // The whole text of a cell and of a row's event.
    QString Cell(int row, int column) const;
    QString EventText(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    // Settled() has become true.
    void RowsSettled();

private:
    using Order = std::vector<uint32_t>;
    // What an order worked out on the sorting thread brings back.
    struct Worked {
        LogColumn column = LogColumn::Time;
        size_t lines = 0;
        std::shared_ptr<Order> order;
        std::shared_ptr<const Order> ranks;
    };

    int Rows() const { return int(m_shown); }
    // The line shown in a row, and the row of a line.
    uint32_t LineAt(int row) const;
    int RowOf(uint32_t line) const;
    QString TextOf(uint32_t line) const;
    // Places the lines published and not yet shown, here or on the sorting thread.
    void Place();
    // Shows the lines up to `lines` below the rows (above them when descending), as found.
    void InsertFound(size_t lines);
    // Shows the lines up to `lines` and puts the rows in the order reorder makes, keeping the
    // selection and current row on their lines.
    template <typename Reorder>
    void ShowOrdered(size_t lines, Reorder&& reorder);
    // Works out the column's order of the lines published on the sorting thread; a time order
    // there merges the new lines into the one shown.
    void StartOrdering(LogColumn column, bool mergeByTime);
    // Rows from the place `first` of the ascending order on change their lines as reorder
    // makes them, the row count the same: shown anew, the selection kept on its line.
    template <typename Reorder>
    void ChangedFrom(size_t first, Reorder&& reorder);
    void Ordered(uint64_t job, Worked worked);
    // The rows' order, owned here alone (a copy is made while a sorting thread reads it).
    Order& OwnOrder();
    void SettleCheck();

    QStringList m_headings;
    std::shared_ptr<const LogStore> m_store;
    size_t m_published = 0;  // lines the search published
    size_t m_shown = 0;      // lines in rows
    bool m_foundInTimeOrder = true;
    int64_t m_oldestWaiting = INT64_MAX;  // the oldest line published and not yet in a row
    // The sort asked for, and the one the rows stand in.
    LogColumn m_column = LogColumn::Time;
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
    LogColumn m_shownColumn = LogColumn::Time;
    bool m_shownDescending = true;
    // The lines of the rows in ascending order of the shown column; null while the rows stand
    // in time order as found. Lines past its end, shown as found, take their places next.
    std::shared_ptr<Order> m_order;
    std::shared_ptr<const Order> m_ranks;  // the texts' places, for the order by event
    std::vector<size_t> m_sourceCounts;    // lines of each source, for the order by source
    platform::BoundedWorker m_sorter;
    uint64_t m_job = 0;  // the job whose order is awaited; 0 for none
    LogColumn m_jobColumn = LogColumn::Time;
    uint64_t m_jobs = 0;
    bool m_settled = true;
};

}  // namespace dvr
