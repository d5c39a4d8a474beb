#include "dvr/playback/ui/event_log_model.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <numeric>

namespace dvr {

namespace {

constexpr uint32_t kNoLine = std::numeric_limits<uint32_t>::max();
// Past this many kept rows a change of order finds their new rows in one pass over all rows.
constexpr int kRowsFoundOneByOne = 16;

// The place of a line's source in the order of the texts: "CH1" ... "CH4", then "SYS".
uint32_t SourceRank(uint64_t packed) {
    const int channel = PackedLogChannel(packed);
    return channel == 0 ? 5 : uint32_t(channel);
}

// A row's tip: the whole event, wrapped to the tip's width, its spaces as they stand.
QString TipText(const QString& text) {
    return "<p style='white-space:pre-wrap'>" + text.toHtmlEscaped() + "</p>";
}

int Alignment(int column) {
    return column == EventLogModel::kEventColumn ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                                 : int(Qt::AlignCenter);
}

// Lines 0..count-1 in the order of their keys (below `keys`), lines of one key in line order.
template <typename Key>
std::vector<uint32_t> CountingOrder(size_t count, size_t keys, Key key) {
    std::vector<size_t> starts(keys + 1, 0);
    for (uint32_t line = 0; line < count; ++line) {
        ++starts[key(line) + 1];
    }
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    std::vector<uint32_t> order(count);
    for (uint32_t line = 0; line < count; ++line) {
        order[starts[key(line)]++] = line;
    }
    return order;
}

}  // namespace

EventLogModel::EventLogModel(QObject* parent) : QAbstractTableModel(parent) {}

void EventLogModel::SetHeadings(const QStringList& headings) {
    m_headings = headings;
    emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
}

void EventLogModel::Clear() {
    beginResetModel();
    // Given back whole: the last search may have held millions of lines.
    m_lines = {};
    m_textOf = {};
    m_texts = {};
    m_textStarts = {0};
    m_textRanks = {};
    m_textOrder = {};
    m_order = {};
    m_foundInTimeOrder = true;
    endResetModel();
}

void EventLogModel::Append(LogRecordBatch&& batch) {
    const size_t added = std::min(batch.lines.size(), batch.texts.size());
    for (uint32_t size : batch.newTextSizes) {
        m_textStarts.push_back(m_textStarts.back() + size);
    }
    m_texts += batch.newTexts;
    if (added == 0) {
        return;
    }
    const auto first = uint32_t(m_lines.size());
    bool inTimeOrder = m_foundInTimeOrder && (first == 0 || PackedLogStamp(batch.lines[0]) >=
                                                                PackedLogStamp(m_lines.back()));
    for (size_t i = 1; inTimeOrder && i < added; ++i) {
        inTimeOrder = PackedLogStamp(batch.lines[i - 1]) <= PackedLogStamp(batch.lines[i]);
    }
    const auto take = [&] {
        m_lines.insert(m_lines.end(), batch.lines.begin(), batch.lines.begin() + long(added));
        m_textOf.insert(m_textOf.end(), batch.texts.begin(), batch.texts.begin() + long(added));
    };
    if (FoundOrderHolds() && inTimeOrder) {
        // Lines newer than all before: on top when the newest stand first, else at the end.
        const int at = m_sortOrder == Qt::DescendingOrder ? 0 : int(first);
        beginInsertRows(QModelIndex(), at, at + int(added) - 1);
        take();
        endInsertRows();
        return;
    }
    if (m_order.empty()) {  // the rows so far, as they stand
        m_order.resize(first);
        std::iota(m_order.begin(), m_order.end(), 0u);
        if (m_sortOrder == Qt::DescendingOrder) {
            std::reverse(m_order.begin(), m_order.end());
        }
    }
    // The new lines come in at the end, then take their places.
    beginInsertRows(QModelIndex(), int(first), int(first + added) - 1);
    take();
    for (uint32_t line = first; line < first + added; ++line) {
        m_order.push_back(line);
    }
    m_foundInTimeOrder = inTimeOrder;
    endInsertRows();
    Reordered([this, first] {
        if (m_sortColumn == kEventColumn) {
            RankTexts();
        }
        const auto before = [this](uint32_t a, uint32_t b) {
            return m_sortOrder == Qt::AscendingOrder ? Before(a, b) : Before(b, a);
        };
        std::sort(m_order.begin() + first, m_order.end(), before);
        std::inplace_merge(m_order.begin(), m_order.begin() + first, m_order.end(), before);
    });
}

uint32_t EventLogModel::LineAt(int row) const {
    if (!m_order.empty()) {
        return m_order[size_t(row)];
    }
    return m_sortOrder == Qt::DescendingOrder ? uint32_t(Rows() - 1 - row) : uint32_t(row);
}

QString EventLogModel::TextOf(uint32_t line) const {
    const std::string_view text = TextView(m_textOf[line]);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString EventLogModel::Cell(int row, int column) const {
    if (row < 0 || row >= Rows()) {
        return {};
    }
    const uint32_t line = LineAt(row);
    const uint64_t packed = m_lines[line];
    switch (column) {
        case kTimeColumn: {
            char time[kLogTimeSize];
            FormatPackedLogTime(packed, time);
            return QString::fromLatin1(time, qsizetype(kLogTimeSize));
        }
        case kSourceColumn: {
            const int channel = PackedLogChannel(packed);
            return channel == 0 ? QStringLiteral("SYS")
                                : QStringLiteral("CH") + QChar('0' + channel);
        }
        case kEventColumn:
            return TextOf(line);
        default:
            return {};
    }
}

QString EventLogModel::EventText(int row) const {
    return Cell(row, kEventColumn);
}

int EventLogModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Rows();
}

int EventLogModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant EventLogModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Rows() || index.column() >= kColumns) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
            return Cell(index.row(), index.column());
        case Qt::ToolTipRole:
            return TipText(EventText(index.row()));
        case Qt::TextAlignmentRole:
            return Alignment(index.column());
        default:
            return {};
    }
}

QVariant EventLogModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumns) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return m_headings.value(section);
    }
    if (role == Qt::TextAlignmentRole) {
        return Alignment(section);
    }
    return {};
}

bool EventLogModel::Before(uint32_t a, uint32_t b) const {
    uint64_t keyA = 0;
    uint64_t keyB = 0;
    switch (m_sortColumn) {
        case kTimeColumn:
            keyA = uint64_t(PackedLogStamp(m_lines[a]));
            keyB = uint64_t(PackedLogStamp(m_lines[b]));
            break;
        case kSourceColumn:
            keyA = SourceRank(m_lines[a]);
            keyB = SourceRank(m_lines[b]);
            break;
        default:
            keyA = m_textRanks[m_textOf[a]];
            keyB = m_textRanks[m_textOf[b]];
            break;
    }
    return keyA < keyB || (keyA == keyB && a < b);
}

std::string_view EventLogModel::TextView(uint32_t number) const {
    const uint64_t start = m_textStarts[number];
    return {m_texts.data() + start, size_t(m_textStarts[number + 1] - start)};
}

void EventLogModel::RankTexts() {
    const size_t count = m_textStarts.size() - 1;
    const size_t ranked = m_textRanks.size();
    if (ranked == count) {
        return;
    }
    // Only the texts new since the last ranking are sorted, then merged into the order of the
    // others: a long search sorted by its events brings new texts with every batch. The order
    // is that of the characters' code points (the bytes of UTF-8).
    const auto before = [this](uint32_t a, uint32_t b) { return TextView(a) < TextView(b); };
    std::vector<uint32_t> added(count - ranked);
    std::iota(added.begin(), added.end(), uint32_t(ranked));
    std::sort(added.begin(), added.end(), before);
    std::vector<uint32_t> merged;
    merged.reserve(count);
    std::merge(m_textOrder.begin(), m_textOrder.end(), added.begin(), added.end(),
               std::back_inserter(merged), before);
    m_textOrder = std::move(merged);
    m_textRanks.assign(count, 0);
    uint32_t rank = 0;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0 && TextView(m_textOrder[i]) != TextView(m_textOrder[i - 1])) {
            ++rank;
        }
        m_textRanks[m_textOrder[i]] = rank;
    }
}

void EventLogModel::Resort() {
    const size_t count = m_lines.size();
    if (FoundOrderHolds()) {
        m_order = {};
        return;
    }
    switch (m_sortColumn) {
        case kTimeColumn:
            m_order.resize(count);
            std::iota(m_order.begin(), m_order.end(), 0u);
            std::stable_sort(m_order.begin(), m_order.end(), [this](uint32_t a, uint32_t b) {
                return PackedLogStamp(m_lines[a]) < PackedLogStamp(m_lines[b]);
            });
            break;
        case kSourceColumn:
            m_order = CountingOrder(count, 6,
                                    [this](uint32_t line) { return SourceRank(m_lines[line]); });
            break;
        default:
            RankTexts();
            m_order = CountingOrder(count, m_textRanks.size(),
                                    [this](uint32_t line) { return m_textRanks[m_textOf[line]]; });
            break;
    }
    if (m_sortOrder == Qt::DescendingOrder) {
        std::reverse(m_order.begin(), m_order.end());
    }
}

void EventLogModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= kColumns) {
        return;
    }
    Reordered([this, column, order] {
        m_sortColumn = column;
        m_sortOrder = order;
        Resort();
    });
}

template <typename Reorder>
void EventLogModel::Reordered(Reorder&& reorder) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList kept = persistentIndexList();
    std::vector<uint32_t> keptLines;
    keptLines.reserve(size_t(kept.size()));
    for (const QModelIndex& index : kept) {
        keptLines.push_back(index.isValid() && index.row() < Rows() ? LineAt(index.row())
                                                                    : kNoLine);
    }
    reorder();
    std::vector<uint32_t> rowOf;  // per line, its row; only for many kept rows
    if (kept.size() > kRowsFoundOneByOne) {
        rowOf.resize(m_lines.size());
        for (int row = 0; row < Rows(); ++row) {
            rowOf[LineAt(row)] = uint32_t(row);
        }
    }
    const auto rowOfLine = [&](uint32_t line) {
        if (!rowOf.empty()) {
            return int(rowOf[line]);
        }
        if (m_order.empty()) {
            return m_sortOrder == Qt::DescendingOrder ? Rows() - 1 - int(line) : int(line);
        }
        return int(std::find(m_order.begin(), m_order.end(), line) - m_order.begin());
    };
    QModelIndexList moved;
    moved.reserve(kept.size());
    for (qsizetype i = 0; i < kept.size(); ++i) {
        moved.append(keptLines[size_t(i)] == kNoLine
                         ? QModelIndex()
                         : index(rowOfLine(keptLines[size_t(i)]), kept[i].column()));
    }
    changePersistentIndexList(kept, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

}  // namespace dvr
