// The viewer's list: a table over the lines a search found, kept packed (per line eight bytes
// of time, kind and channel and four of its text's number; each distinct text once), so a
// search of years lists millions of lines in little memory. A cell's text is formed when its
// row is drawn. The rows stand sorted by one column, lines of an equal value in the order they
// were found (reversed when the order is descending).
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dvr/playback/log_query.h"

namespace dvr {

class EventLogModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kTimeColumn = 0, kSourceColumn = 1, kEventColumn = 2, kColumns = 3 };

    explicit EventLogModel(QObject* parent = nullptr);

    void SetHeadings(const QStringList& headings);
    // Empties the list; the sort stays.
    void Clear();
    // Adds a batch of lines found; they take their places in the sort.
    void Append(LogRecordBatch&& batch);

    // The whole text of a cell and of a row's event.
    QString Cell(int row, int column) const;
    QString EventText(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    int Rows() const { return int(m_lines.size()); }
    // The line shown in a row.
    uint32_t LineAt(int row) const;
    QString TextOf(uint32_t line) const;
    // Whether line a comes before line b in the ascending order of the sort column.
    bool Before(uint32_t a, uint32_t b) const;
    // Whether the lines stand in the sort's order as they were found.
    bool FoundOrderHolds() const { return m_sortColumn == kTimeColumn && m_foundInTimeOrder; }
    // The rows in the sort's order, every line placed anew.
    void Resort();
    std::string_view TextView(uint32_t number) const;
    // The ranks of the texts in the order of their strings, for sorting by the event.
    void RankTexts();
    // Runs a change of the rows' order, keeping selection and current row on their lines.
    template <typename Reorder>
    void Reordered(Reorder&& reorder);

    QStringList m_headings;
    std::vector<uint64_t> m_lines;          // packed (PackLogLine), in the order found
    std::vector<uint32_t> m_textOf;         // per line, the number of its text
    std::string m_texts;                    // the distinct texts, one after another
    std::vector<uint64_t> m_textStarts{0};  // where each text starts; one more than texts
    std::vector<uint32_t> m_textRanks;      // per text, its place among the texts (event sort)
    std::vector<uint32_t> m_textOrder;      // the texts ranked so far, in the order of the sort
    // The lines of the rows, top to bottom; empty while the lines stand in the sort's order as
    // found (FoundOrderHolds), the newest first when descending.
    std::vector<uint32_t> m_order;
    bool m_foundInTimeOrder = true;
    int m_sortColumn = kTimeColumn;
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
};

}  // namespace dvr
