/*
 * A flat table model that holds recordings in packed form. m_items keeps each recording's fixed
 * fields, m_names is one string holding every name (addressed by offset and length), and each
 * channel name is stored once with a rank by name. m_order maps each view row to an item index.
 * Append turns a batch's channel indexes and name offsets into the list's, sorts the new items
 * under the current sort, and then appends, prepends or merges them. RemoveRows shortens only
 * m_order, and only Clear gives items and names back. sort reorders m_order alone; its comparison
 * uses the sort column's key and then Earlier, a total order in time.
 */
#include "dvr/playback/ui/recording_list_model.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "dvr/shell/fit_columns.h"
#include "dvr/video/recording_names.h"

namespace dvr {

namespace {

// The small pictures of the rows: one for motion clips, one for recordings.
QIcon KindIcon(char kind) {
    // Draws a 10 px disc centred in a transparent 16x16 picture. Motion clips get red, and every
    // other kind gets blue.
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kind == kMotionKind ? QColor(210, 60, 50) : QColor(50, 110, 210));
    painter.drawEllipse(QRectF(3, 3, 10, 10));
    return QIcon(picture);
}

// This is the index into the two-entry icon and word arrays: motion is 1 and every other kind is
// 0.
int KindIndex(char kind) {
    return kind == kMotionKind ? 1 : 0;
}

// These match the alignments the tree-widget rows set.
int Alignment(int column) {
    switch (column) {
        case kChannelColumn:
        case kKindColumn:
            return int(Qt::AlignCenter);
        case kSizeColumn:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
}

}  // namespace

// The icons are drawn once per model, at the indexes KindIndex gives.
RecordingListModel::RecordingListModel(QObject* parent) : ReorderingTableModel(parent) {
    m_kindIcons[0] = KindIcon(kContinuousKind);
    m_kindIcons[1] = KindIcon(kMotionKind);
}

// Headings are taken by column position. A list shorter than kRecordingColumns leaves the later
// headings empty.
void RecordingListModel::SetHeadings(const QStringList& headings) {
    m_headings = headings;
    emit headerDataChanged(Qt::Horizontal, 0, kRecordingColumns - 1);
}

// Besides being shown, these words decide the kind column's sort order through KindRank.
void RecordingListModel::SetKindWords(const QString& record, const QString& motion) {
    m_kindWords[0] = record;
    m_kindWords[1] = motion;
}

void RecordingListModel::Clear() {
    beginResetModel();
    // Given back whole: the last search may have listed years.
    m_items = {};
    m_names = {};
    m_channelNames = {};
    m_channels = {};
    m_channelRanks = {};
    m_order = {};
    endResetModel();
}

void RecordingListModel::Append(RecordingBatch&& batch) {
    // An empty batch changes nothing. Returning here also keeps added.front() below from being
    // called on an empty vector.
    if (batch.rows.empty()) {
        return;
    }
    // The batch's channel numbers become the list's.
    std::vector<uint32_t> channelOf;
    // channelOf maps each batch channel index to the list's index. Example: the list holds [B] and
    // the batch holds [A, B]. A is new, so it gets index 1 and the list becomes [B, A]; B keeps
    // index 0. The result is channelOf = [1, 0].
    bool newChannels = false;
    for (const std::string& channel : batch.channels) {
        const auto found = std::find(m_channelNames.begin(), m_channelNames.end(), channel);
        channelOf.push_back(uint32_t(found - m_channelNames.begin()));
        if (found == m_channelNames.end()) {
            m_channelNames.push_back(channel);
            m_channels.push_back(QString::fromStdString(channel));
            newChannels = true;
        }
    }
    const auto first = uint32_t(m_items.size());
    // Batch names are appended as one block, so each batch row's offset moves up by the length the
    // names had before.
    const uint64_t namesAt = m_names.size();
    m_names += batch.names;
    std::vector<uint32_t> added(batch.rows.size());
    for (size_t i = 0; i < batch.rows.size(); ++i) {
        PackedRecording item = batch.rows[i];
        item.nameAt += namesAt;
        // item.channel indexes batch.channels, so it must be below that vector's size.
        item.channel = channelOf[item.channel];
        m_items.push_back(item);
        added[i] = first + uint32_t(i);
    }
    if (newChannels) {
        // Ranked by name, the channels listed before keep their order among themselves, and
        // so do the rows.
        RankChannels();
    }
    // This is a strict order under the current sort column and direction. Every insertion below
    // depends on it.
    const auto above = [this](uint32_t a, uint32_t b) { return Above(a, b); };
    std::sort(added.begin(), added.end(), above);
    const int rows = int(m_order.size());
    const int count = int(added.size());
    // If the last listed row comes above the first new one, every new row belongs below the
    // existing ones.
    if (m_order.empty() || above(m_order.back(), added.front())) {
        // The usual case, a walk newest first: below all rows listed so far.
        beginInsertRows(QModelIndex(), rows, rows + count - 1);
        m_order.insert(m_order.end(), added.begin(), added.end());
        endInsertRows();
        return;
    }
    // In the mirror case, every new row belongs above the existing ones.
    if (above(added.back(), m_order.front())) {
        beginInsertRows(QModelIndex(), 0, count - 1);
        m_order.insert(m_order.begin(), added.begin(), added.end());
        endInsertRows();
        return;
    }
    // In among them: the new rows come in at the end, then take their places.
    beginInsertRows(QModelIndex(), rows, rows + count - 1);
    m_order.insert(m_order.end(), added.begin(), added.end());
    endInsertRows();
    // inplace_merge needs both halves sorted by the same order: the old rows by earlier sorts and
    // appends, the new rows by the sort above.
    Reordered([this, rows, above] {
        std::inplace_merge(m_order.begin(), m_order.begin() + rows, m_order.end(), above);
    });
}

void RecordingListModel::RemoveRows(std::vector<int> rows) {
    // Sorted from bottom to top and without duplicates, so erasing one run never moves rows that
    // are still to be removed. Indexes out of range are dropped.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [this](int row) { return row < 0 || row >= rowCount(); }),
               rows.end());
    // From the bottom up, each run of neighbouring rows at once.
    for (size_t i = 0; i < rows.size();) {
        size_t end = i + 1;
        // Example: rows {9, 8, 7, 3} give two runs, first 7..9 and then 3, so there are two
        // begin/end pairs.
        while (end < rows.size() && rows[end] == rows[end - 1] - 1) {
            ++end;
        }
        const int last = rows[i];
        const int top = rows[end - 1];
        beginRemoveRows(QModelIndex(), top, last);
        // Only the view order shrinks. m_items and m_names keep their entries, so every index left
        // in m_order stays valid.
        m_order.erase(m_order.begin() + top, m_order.begin() + last + 1);
        endRemoveRows();
        i = end;
    }
}

// A row out of range gives a default RecordingRow.
RecordingRow RecordingListModel::Row(int row) const {
    if (row < 0 || row >= rowCount()) {
        return {};
    }
    const PackedRecording& item = m_items[ItemAt(row)];
    return UnpackRecording(item, NameOf(ItemAt(row)), m_channelNames[item.channel]);
}

// This is a linear search. It returns -1 for an item that was removed or never listed.
int RecordingListModel::RowOfItem(uint32_t item) const {
    const auto found = std::find(m_order.begin(), m_order.end(), item);
    return found == m_order.end() ? -1 : int(found - m_order.begin());
}

int RecordingListModel::NeighbourRow(int row, bool older) const {
    if (row < 0 || row >= rowCount()) {
        return -1;
    }
    if (m_sortColumn == kNameColumn) {
        // Sorted by time: the neighbours in time are those in the list.
        const bool down = older == (m_sortOrder == Qt::DescendingOrder);
        const int next = row + (down ? 1 : -1);
        return next >= 0 && next < rowCount() ? next : -1;
    }
    // Under any other sort, scans every row. Earlier never calls two distinct items equal, so the
    // nearest item on each side is unique.
    const uint32_t current = ItemAt(row);
    int found = -1;
    for (int i = 0; i < rowCount(); ++i) {
        const uint32_t item = ItemAt(i);
        const bool onTheSide = older ? Earlier(item, current) : Earlier(current, item);
        const bool nearer =
            found < 0 || (older ? Earlier(ItemAt(found), item) : Earlier(item, ItemAt(found)));
        if (onTheSide && nearer) {
            found = i;
        }
    }
    return found;
}

// The view points into m_names. It becomes invalid when a later Append or Clear reallocates that
// string.
std::string_view RecordingListModel::NameOf(uint32_t item) const {
    const PackedRecording& row = m_items[item];
    return {m_names.data() + row.nameAt, row.nameLength};
}

QString RecordingListModel::Cell(uint32_t item, int column) const {
    const PackedRecording& row = m_items[item];
    switch (column) {
        case kNameColumn: {
            const std::string_view name = NameOf(item);
            // The name is read as Latin-1, and the extension is cut by length without checking it.
            return QString::fromLatin1(name.data(),
                                       qsizetype(name.size() - std::strlen(kFinalExtension)));
        }
        case kChannelColumn:
            return m_channels[row.channel];
        case kKindColumn:
            return m_kindWords[KindIndex(row.kind)];
        case kSizeColumn:
            return QString::fromStdString(SizeText(row.kilobytes));
        case kFolderColumn:
            // The folder number is zero-padded to 10 digits, so 7 shows as "0000000007".
            return QString::asprintf("%010llu", static_cast<unsigned long long>(row.hourFolder));
        default:
            return {};
    }
}

// A flat table: any valid parent has no rows.
int RecordingListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_order.size());
}

int RecordingListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kRecordingColumns;
}

QVariant RecordingListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= kRecordingColumns) {
        return {};
    }
    const uint32_t item = ItemAt(index.row());
    switch (role) {
        case Qt::DisplayRole:
            return Cell(item, index.column());
        case Qt::DecorationRole:
            // Only the name column shows the kind icon.
            return index.column() == kNameColumn
                       ? QVariant(m_kindIcons[KindIndex(m_items[item].kind)])
                       : QVariant();
        case Qt::TextAlignmentRole:
            return Alignment(index.column());
        default:
            return {};
    }
}

QVariant RecordingListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal headings are given. SetUpRecordingList hides the vertical header.
    if (orientation != Qt::Horizontal || section < 0 || section >= kRecordingColumns) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return m_headings.value(section);
    }
    if (role == Qt::TextAlignmentRole) {
        return int(Qt::AlignCenter);
    }
    return {};
}

// If EarlierRecording puts neither item first, the comparison falls back to the full name, then
// the channel rank, then the item index. Two distinct items therefore never compare equal, and
// every sort comes out the same.
bool RecordingListModel::Earlier(uint32_t a, uint32_t b) const {
    const PackedRecording& first = m_items[a];
    const PackedRecording& second = m_items[b];
    if (EarlierRecording(first, second)) {
        return true;
    }
    if (EarlierRecording(second, first)) {
        return false;
    }
    const int names = NameOf(a).compare(NameOf(b));
    if (names != 0) {
        return names < 0;
    }
    const uint32_t channelA = m_channelRanks[first.channel];
    const uint32_t channelB = m_channelRanks[second.channel];
    return channelA != channelB ? channelA < channelB : a < b;
}

// The kind whose word sorts after the other word gets rank 1, so the kind column sorts by the
// words in the user's language. Equal words give both kinds rank 0.
uint32_t RecordingListModel::KindRank(char kind) const {
    const int index = KindIndex(kind);
    return m_kindWords[index] > m_kindWords[1 - index] ? 1 : 0;
}

// Only the channel, kind, size and folder columns give a key. On the name column both keys stay 0,
// and the order is Earlier alone.
bool RecordingListModel::Before(uint32_t a, uint32_t b) const {
    const PackedRecording& first = m_items[a];
    const PackedRecording& second = m_items[b];
    int64_t keyA = 0;
    int64_t keyB = 0;
    switch (m_sortColumn) {
        case kChannelColumn:
            keyA = m_channelRanks[first.channel];
            keyB = m_channelRanks[second.channel];
            break;
        case kKindColumn:
            keyA = KindRank(first.kind);
            keyB = KindRank(second.kind);
            break;
        case kSizeColumn:
            keyA = first.kilobytes;
            keyB = second.kilobytes;
            break;
        case kFolderColumn:
            keyA = int64_t(first.hourFolder);
            keyB = int64_t(second.hourFolder);
            break;
        default:
            break;
    }
    return keyA != keyB ? keyA < keyB : Earlier(a, b);
}

// Descending order swaps the arguments instead of negating the result, which keeps the comparison
// strict.
bool RecordingListModel::Above(uint32_t a, uint32_t b) const {
    return m_sortOrder == Qt::AscendingOrder ? Before(a, b) : Before(b, a);
}

// Ranks are set by QString's operator<, which compares code units, not locale order. Example:
// channels [B, A, C] get ranks [1, 0, 2].
void RecordingListModel::RankChannels() {
    std::vector<uint32_t> byName(m_channels.size());
    std::iota(byName.begin(), byName.end(), 0u);
    std::sort(byName.begin(), byName.end(),
              [this](uint32_t a, uint32_t b) { return m_channels[a] < m_channels[b]; });
    m_channelRanks.assign(m_channels.size(), 0);
    for (size_t rank = 0; rank < byName.size(); ++rank) {
        m_channelRanks[byName[rank]] = uint32_t(rank);
    }
}

void RecordingListModel::sort(int column, Qt::SortOrder order) {
    // A column out of range is ignored. The column and order are stored before sorting, because
    // Above reads them.
    if (column < 0 || column >= kRecordingColumns) {
        return;
    }
    Reordered([this, column, order] {
        m_sortColumn = column;
        m_sortOrder = order;
        std::sort(m_order.begin(), m_order.end(),
                  [this](uint32_t a, uint32_t b) { return Above(a, b); });
    });
}

// Sets up whole-row, multiple selection. Rows are fixed at the font height plus 4, so every row is
// the same height.
void SetUpRecordingList(QTableView& list, RecordingListModel& model) {
    list.setModel(&model);
    list.setSelectionBehavior(QAbstractItemView::SelectRows);
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    list.setWordWrap(false);
    list.setIconSize(QSize(16, 16));
    list.verticalHeader()->hide();
    list.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list.verticalHeader()->setDefaultSectionSize(list.fontMetrics().height() + 4);
    list.horizontalHeader()->setHighlightSections(false);
}

int FitRecordingColumns(QAbstractItemView& list, const QStringList& channelNames,
                        const QStringList& kindWords) {
    // If no header comes back, the widths are not reset before fitting.
    if (QHeaderView* header = ColumnHeader(list)) {
        for (int column = 0; column < header->count(); ++column) {
            header->resizeSection(column, 0);  // from the texts alone
        }
    }
    // One sample list per column. The channel and kind lists are the real names, so their columns
    // fit exactly what they can show.
    std::vector<QStringList> widest(kRecordingColumns);
    widest[kNameColumn] << "2026-12-31 23h59m59s-12-31 23h59m59sM-99";
    widest[kChannelColumn] = channelNames;
    widest[kKindColumn] = kindWords;
    widest[kSizeColumn] << "99,999,999KB";
    widest[kFolderColumn] << "2026123123";
    return FitColumnsToTexts(list, widest, kNameColumn);
}

}  // namespace dvr
