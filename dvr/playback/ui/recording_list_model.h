// The list of recordings of the player (and of the backup): a table over the packed recordings
// a search found, so years of hour folders list in little time and memory; a cell's text is
// formed when its row is drawn. Columns: the whole name without its extension (start, end,
// kind letter and any "-n" of a twin), the channel, the kind, the size and the hour folder.
// The rows stand sorted by one column, rows of an equal value in time order; sizes sort by
// their number. Each recording keeps its item number whatever the order, and the rows know
// their order in time whatever column the list is sorted by.
#pragma once

#include <QIcon>
#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

#include "dvr/playback/recording_batch.h"
#include "dvr/playback/ui/reordering_table_model.h"

class QAbstractItemView;
class QTableView;

namespace dvr {

// The columns of the list.
enum RecordingColumn {
    kNameColumn,
    kChannelColumn,
    kKindColumn,
    kSizeColumn,
    kFolderColumn,
    kRecordingColumns
};

class RecordingListModel : public ReorderingTableModel {
    Q_OBJECT
public:
    explicit RecordingListModel(QObject* parent = nullptr);

    void SetHeadings(const QStringList& headings);
    // The words of the kind column in the user's language.
    void SetKindWords(const QString& record, const QString& motion);
    // Empties the list; the sort stays.
    void Clear();
    // Adds recordings found; they take their places in the sort.
    void Append(RecordingBatch&& batch);
    // Removes the rows given (in any order).
    void RemoveRows(std::vector<int> rows);

    RecordingRow Row(int row) const;
    uint32_t ItemAt(int row) const override { return m_order[size_t(row)]; }
    // The row that shows the item; -1 when it is no longer listed.
    int RowOfItem(uint32_t item) const;
    // The row of the recording next in time before (older) or after the row given, whatever
    // the sort; -1 when there is none.
    int NeighbourRow(int row, bool older) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    size_t Items() const override { return m_items.size(); }

private:
    std::string_view NameOf(uint32_t item) const;
    QString Cell(uint32_t item, int column) const;
    // Whether item a comes before item b in time; every two items differ.
    bool Earlier(uint32_t a, uint32_t b) const;
    // Whether item a comes before item b in the ascending order of the sort column.
    bool Before(uint32_t a, uint32_t b) const;
    // Whether item a stands above item b in the sort.
    bool Above(uint32_t a, uint32_t b) const;
    uint32_t KindRank(char kind) const;
    void RankChannels();

    QStringList m_headings;
    QString m_kindWords[2];  // record, motion
    QIcon m_kindIcons[2];
    std::vector<PackedRecording> m_items;  // nameAt into m_names, channel into m_channels
    std::string m_names;
    std::vector<std::string> m_channelNames;
    std::vector<QString> m_channels;
    std::vector<uint32_t> m_channelRanks;  // per channel, its place in the order of the names
    std::vector<uint32_t> m_order;         // the items of the rows, top to bottom
    int m_sortColumn = kNameColumn;
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
};

// The view of a list of recordings: a table, not a tree (a tree keeps an entry of its own for
// every row), whole rows chosen, several at once, rows of one height.
void SetUpRecordingList(QTableView& list, RecordingListModel& model);

// Columns as wide as their headings and the widest texts they can hold, so nothing is cut;
// the width the list needs to show them all without scrolling comes back.
int FitRecordingColumns(QAbstractItemView& list, const QStringList& channelNames,
                        const QStringList& kindWords);

}  // namespace dvr
