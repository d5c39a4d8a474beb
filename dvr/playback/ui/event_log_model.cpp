/*
 * Rows are kept as indexes into a shared LogStore, so a cell's text is formed only when it is
 * drawn. m_order maps places in the ascending order of the shown column to lines; while it is
 * null, a row's place is its line's own index in time order as found. Reset starts from an empty
 * list. Publish records how far the search has published and calls Place. Place either appends
 * rows as found, merges the new lines into the order right here, or hands the work to m_sorter
 * through StartOrdering. Ordered takes a result back on the window's thread only if its job number
 * is still the one awaited. A descending order is the same ascending vector read from its end.
 */
#include "dvr/playback/ui/event_log_model.h"

#include <QPointer>
#include <algorithm>
#include <numeric>

#include "platform/ui_dispatch.h"

namespace dvr {

namespace {

// A row's tip: the whole event, wrapped to the tip's width, its spaces as they stand.
QString TipText(const QString& text) {
    // toHtmlEscaped keeps angle brackets and ampersands in an event from being read as markup.
    return "<p style='white-space:pre-wrap'>" + text.toHtmlEscaped() + "</p>";
}

// Used for both cells and headings, so each heading lines up with its column: the event is
// left-aligned, time and source are centred.
int Alignment(int column) {
    return column == EventLogModel::kEventColumn ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                                 : int(Qt::AlignCenter);
}

// A stop check that never asks to stop, for orders worked out on the window's thread, where there
// is no run to let go.
const std::function<bool()> kAlways = [] { return true; };

}  // namespace

EventLogModel::EventLogModel(QObject* parent) : QAbstractTableModel(parent) {}

// The sorting thread is let go (it owns what it reads) rather than waited for.
EventLogModel::~EventLogModel() {
    m_sorter.LetGo();
}

void EventLogModel::SetHeadings(const QStringList& headings) {
    m_headings = headings;
    // Every section is named, so the view redraws all three headings.
    emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
}

void EventLogModel::Reset(std::shared_ptr<const LogStore> store) {
    // Letting the sorter go and zeroing m_job before the reset makes a result still on its way
    // fail the job check in Ordered.
    m_sorter.LetGo();
    m_job = 0;
    beginResetModel();
    // Given back whole: the last search may have held millions of lines.
    m_store = std::move(store);
    m_published = 0;
    m_shown = 0;
    m_foundInTimeOrder = true;
    // INT64_MAX stands for no line waiting; each Publish lowers it with std::min.
    m_oldestWaiting = INT64_MAX;
    m_order.reset();
    m_ranks.reset();
    m_sourceCounts.clear();
    // A time sort leaves m_order null, so rows stand as found until the found order breaks.
    if (m_column == LogColumn::Time) {
        m_shownColumn = LogColumn::Time;
        m_shownDescending = m_sortOrder == Qt::DescendingOrder;
    } else {
        // The rows of the sort asked for, from none.
        m_shownColumn = m_column;
        m_shownDescending = m_sortOrder == Qt::DescendingOrder;
        m_order = std::make_shared<Order>();
        m_ranks = std::make_shared<const Order>();
    }
    endResetModel();
    // With nothing published and no job, Settled is true, so RowsSettled fires here if the rows
    // were not settled before.
    SettleCheck();
}

void EventLogModel::Publish(const LogBatch& batch) {
    if (!m_store) {
        return;
    }
    // Read through the store, so that what it holds up to there is seen as written.
    const size_t lines = std::min(batch.lines, m_store->PublishedLines());
    // A late or repeated batch whose count is not above what was already published changes
    // nothing, so the rows never shrink.
    if (lines <= m_published) {
        return;
    }
    m_published = lines;
    // Once a batch comes out of time order, this stays false until the next Reset.
    m_foundInTimeOrder = m_foundInTimeOrder && batch.inTimeOrder;
    m_oldestWaiting = std::min(m_oldestWaiting, batch.oldest);
    Place();
}

bool EventLogModel::Settled() const {
    return m_job == 0 && m_shown == m_published && m_column == m_shownColumn &&
           m_shownDescending == (m_sortOrder == Qt::DescendingOrder);
}

void EventLogModel::SettleCheck() {
    const bool settled = Settled();
    // The signal fires only on the change from unsettled to settled; StartOrdering clears
    // m_settled so it fires again when the sort lands.
    if (settled && !m_settled) {
        m_settled = true;
        emit RowsSettled();
    }
    m_settled = settled;
}

EventLogModel::Order& EventLogModel::OwnOrder() {
    // Any other holder of the vector, such as a sorting run's capture, makes use_count exceed one;
    // the rows then get a copy of their own before it is changed in place.
    if (m_order.use_count() > 1) {
        m_order = std::make_shared<Order>(*m_order);
    }
    return *m_order;
}

void EventLogModel::Place() {
    // Nothing is placed while a job is awaited: Ordered calls Place again and picks up the lines
    // published meanwhile.
    if (m_job != 0 || m_published == m_shown) {
        SettleCheck();
        return;
    }
    const size_t to = m_published;
    // Rows still stand as found, so adding them is enough: LineAt maps each row straight to a line
    // index.
    if (!m_order && m_foundInTimeOrder) {
        InsertFound(to);
        SettleCheck();
        return;
    }
    if (!m_order) {
        // The found order broke with these lines: the rows so far, as they stand.
        m_order = std::make_shared<Order>(m_shown);
        std::iota(m_order->begin(), m_order->end(), 0u);
    }
    const LogStore& store = *m_store;
    switch (m_shownColumn) {
        case LogColumn::Time: {
            // Lines a clock set back wrote take their places among the last ones; lines far
            // back in time, among many, are placed on the sorting thread.
            const size_t reach = LogTimeMergeReach(store, *m_order, m_oldestWaiting);
            // reach counts the places at the end of the order that the waiting lines change; 0
            // means they all fall after the last row.
            if (reach > kRowsOrderedAtOnce) {
                StartOrdering(LogColumn::Time, true);
                return;
            }
            // Only the last rows change: they are shown anew where they stand.
            const size_t first = m_shown - reach;
            // With reach 0 the order is extended before the insert. Otherwise new rows show by
            // index first, then places from first on are rewritten. For example, with 100 shown,
            // reach 3 and 5 new lines, places 97 to 104 change.
            if (reach == 0) {
                MergeLogLinesByTime(store, OwnOrder(), to);
                InsertFound(to);
            } else {
                InsertFound(to);
                ChangedFrom(first, [&] { MergeLogLinesByTime(store, OwnOrder(), to); });
            }
            break;
        }
        case LogColumn::Source:
            ShowOrdered(to, [&] { MergeLogLinesBySource(store, OwnOrder(), to, m_sourceCounts); });
            break;
        case LogColumn::Event:
            // Every text's rank is worked out again, since a new text can fall between the old
            // ones. Past kRowsOrderedAtOnce lines, that work goes to the sorting thread.
            if (to > kRowsOrderedAtOnce) {
                StartOrdering(LogColumn::Event, false);
                return;
            }
            ShowOrdered(to, [&] {
                m_ranks = std::make_shared<const Order>(
                    RankLogTexts(store, uint32_t(store.PublishedTexts()), kAlways));
                m_order = std::make_shared<Order>(
                    OrderLogLines(store, to, LogColumn::Event, *m_ranks, kAlways));
            });
            break;
    }
    SettleCheck();
}

void EventLogModel::InsertFound(size_t lines) {
    if (lines <= m_shown) {
        return;
    }
    const int added = int(lines - m_shown);
    // Descending shows the newest first, so new rows enter at the top. With 10 rows shown and 13
    // lines published, rows 0 to 2 are inserted.
    if (m_shownDescending) {
        beginInsertRows(QModelIndex(), 0, added - 1);
    } else {
        beginInsertRows(QModelIndex(), Rows(), Rows() + added - 1);
    }
    m_shown = lines;
    // The waiting mark is cleared only when every published line has a row.
    if (m_shown == m_published) {
        m_oldestWaiting = INT64_MAX;
    }
    endInsertRows();
}

template <typename Reorder>
void EventLogModel::ShowOrdered(size_t lines, Reorder&& reorder) {
    InsertFound(lines);
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes (selection, current row) are noted by the line they show and mapped back
    // through RowOf after the reorder. A row out of range maps to an invalid index.
    const QModelIndexList kept = persistentIndexList();
    std::vector<int64_t> keptLines;
    keptLines.reserve(size_t(kept.size()));
    for (const QModelIndex& index : kept) {
        keptLines.push_back(index.isValid() && index.row() < Rows() ? LineAt(index.row()) : -1);
    }
    reorder();
    QModelIndexList moved;
    moved.reserve(kept.size());
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const int64_t line = keptLines[size_t(i)];
        moved.append(line < 0 ? QModelIndex() : index(RowOf(uint32_t(line)), kept[i].column()));
    }
    changePersistentIndexList(kept, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

template <typename Reorder>
void EventLogModel::ChangedFrom(size_t first, Reorder&& reorder) {
    const auto row = [this](size_t place) {
        // This maps a place in the ascending order to a row, counting from the bottom when
        // descending, so top and bottom bound the changed rows either way.
        return int(m_shownDescending ? m_shown - 1 - place : place);
    };
    const int top = std::min(row(first), row(m_shown - 1));
    const int bottom = std::max(row(first), row(m_shown - 1));
    const QModelIndexList kept = persistentIndexList();
    std::vector<std::pair<QModelIndex, uint32_t>> moving;
    for (const QModelIndex& index : kept) {
        if (index.isValid() && index.row() >= top && index.row() <= bottom) {
            moving.emplace_back(index, LineAt(index.row()));
        }
    }
    reorder();
    for (const auto& [index, line] : moving) {
        changePersistentIndex(index, this->index(RowOf(line), index.column()));
    }
    emit dataChanged(index(top, 0), index(bottom, kColumns - 1));
}

void EventLogModel::StartOrdering(LogColumn column, bool mergeByTime) {
    // Job numbers start at 1, so 0 can mean none. Each start takes a new number, so an earlier
    // job's result fails the check in Ordered.
    const uint64_t job = ++m_jobs;
    m_job = job;
    m_jobColumn = column;
    m_settled = false;
    Worked worked;
    worked.column = column;
    worked.lines = m_published;
    // A time merge shares the shown order; the run merges into a copy of it, so the rows' vector
    // is left alone.
    std::shared_ptr<const Order> shown = mergeByTime ? m_order : nullptr;
    // Ranks of the texts so far serve again while no text came since.
    std::shared_ptr<const Order> ranks =
        column == LogColumn::Event && m_ranks && m_ranks->size() == m_store->PublishedTexts()
            ? m_ranks
            : nullptr;
    // The posted result checks this pointer, so a result that arrives after the model is gone is
    // dropped.
    const QPointer<EventLogModel> self(this);
    m_sorter.Start(
        [self, job, worked, shown, ranks, store = m_store,
         texts = m_store->PublishedTexts()](const platform::BoundedWorker::Run& run) mutable {
            // keepGoing lets ranking and ordering stop early once the run is let go.
            const std::function<bool()> keepGoing = [&run] { return run.KeepGoing(); };
            if (shown) {
                worked.order = std::make_shared<Order>(shown->begin(), shown->end());
                MergeLogLinesByTime(*store, *worked.order, worked.lines);
            } else {
                if (worked.column == LogColumn::Event) {
                    if (!ranks) {
                        ranks = std::make_shared<const Order>(
                            RankLogTexts(*store, uint32_t(texts), keepGoing));
                    }
                    worked.ranks = ranks;
                }
                worked.order = std::make_shared<Order>(OrderLogLines(
                    *store, worked.lines, worked.column, ranks ? *ranks : Order(), keepGoing));
            }
            // A run that was let go posts nothing, so an order cut short never reaches the rows.
            if (!run.KeepGoing()) {
                return;
            }
            run.Report([&] {
                platform::PostToUi([self, job, worked = std::move(worked)]() mutable {
                    if (self) {
                        self->Ordered(job, std::move(worked));
                    }
                });
            });
        });
}

void EventLogModel::Ordered(uint64_t job, Worked worked) {
    if (job != m_job) {
        return;  // a later sort or search took its place
    }
    m_job = 0;
    // If the asked column changed while this worked, the result is not shown; sort runs again for
    // the asked column.
    if (worked.column != m_column) {
        sort(int(m_column), m_sortOrder);
        return;
    }
    ShowOrdered(worked.lines, [&] {
        m_order = std::move(worked.order);
        if (worked.ranks) {
            m_ranks = std::move(worked.ranks);
        }
        if (worked.column == LogColumn::Source) {
            // The counts are rebuilt from every line worked, so later merges by source start from
            // them.
            m_sourceCounts.assign(6, 0);
            for (size_t line = 0; line < worked.lines; ++line) {
                ++m_sourceCounts[LogSourceRank(m_store->Line(line))];
            }
        }
        m_shownColumn = worked.column;
        m_shownDescending = m_sortOrder == Qt::DescendingOrder;
    });
    // Lines published while the job ran are placed into the new order now.
    Place();
}

uint32_t EventLogModel::LineAt(int row) const {
    // With 10 rows descending, row 0 is place 9. Places past the order's end, inserted but not yet
    // merged, show the line of the same index.
    const size_t place = m_shownDescending ? m_shown - 1 - size_t(row) : size_t(row);
    return m_order && place < m_order->size() ? (*m_order)[place] : uint32_t(place);
}

int EventLogModel::RowOf(uint32_t line) const {
    size_t place = line;
    // Only lines the order holds are searched for; later lines stand at their own index.
    if (m_order && line < m_order->size()) {
        place =
            PlaceInLogOrder(*m_store, *m_order, line, m_shownColumn, m_ranks ? *m_ranks : Order());
    }
    return m_shownDescending ? int(m_shown - 1 - place) : int(place);
}

QString EventLogModel::TextOf(uint32_t line) const {
    const std::string_view text = m_store->Text(m_store->TextOf(line));
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString EventLogModel::Cell(int row, int column) const {
    if (row < 0 || row >= Rows()) {
        return {};
    }
    const uint32_t line = LineAt(row);
    const uint64_t packed = m_store->Line(line);
    switch (column) {
        case kTimeColumn: {
            char time[kLogTimeSize];
            FormatPackedLogTime(packed, time);
            // The time is taken at its full fixed length from the buffer.
            return QString::fromLatin1(time, qsizetype(kLogTimeSize));
        }
        case kSourceColumn: {
            const int channel = PackedLogChannel(packed);
            // Channel 0 is labelled SYS; any other channel is CH followed by one character, so
            // channel 4 reads CH4.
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
    // A flat table: no index has children.
    return parent.isValid() ? 0 : Rows();
}

int EventLogModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant EventLogModel::data(const QModelIndex& index, int role) const {
    // Rows past Rows() can be asked for by a view that has not caught up with a reset.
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
        // value() gives an empty string for a heading never set.
        return m_headings.value(section);
    }
    if (role == Qt::TextAlignmentRole) {
        return Alignment(section);
    }
    return {};
}

void EventLogModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= kColumns) {
        return;
    }
    // The asked sort is recorded first, so a result for another column can tell that it is stale.
    m_column = LogColumn(column);
    m_sortOrder = order;
    const bool descending = order == Qt::DescendingOrder;
    if (m_job != 0 && m_column == m_jobColumn) {
        // The order on its way is the one asked for: it is shown the way asked when it comes.
        if (m_shownColumn == m_column && descending != m_shownDescending) {
            ShowOrdered(m_shown, [&] { m_shownDescending = descending; });
        }
        SettleCheck();
        return;
    }
    if (m_job != 0) {
        // A job for another column is let go; its result, if it still comes, fails the job check.
        m_sorter.LetGo();
        m_job = 0;
    }
    if (m_column == m_shownColumn) {
        // The same order read the other way.
        if (descending != m_shownDescending) {
            ShowOrdered(m_shown, [&] { m_shownDescending = descending; });
        }
        // Place then shows lines published meanwhile, in the order now read.
        Place();
        return;
    }
    // With no store, or with a time sort while lines still stand as found, nothing needs working
    // out. Other columns start from an empty order, and Place merges lines into it.
    if (!m_store || (m_column == LogColumn::Time && m_foundInTimeOrder)) {
        ShowOrdered(m_shown, [&] {
            m_order.reset();
            if (m_column != LogColumn::Time) {
                m_order = std::make_shared<Order>();
                m_ranks = std::make_shared<const Order>();
            }
            m_shownColumn = m_column;
            m_shownDescending = descending;
        });
        Place();
        return;
    }
    // Past kRowsOrderedAtOnce lines, the rows keep their current order until the sorting thread's
    // result comes.
    if (m_published > kRowsOrderedAtOnce) {
        StartOrdering(m_column, false);
        return;
    }
    const LogStore& store = *m_store;
    const size_t lines = m_published;
    // Few enough lines: ranks, order and source counts are worked out here, at once.
    ShowOrdered(lines, [&] {
        if (m_column == LogColumn::Event) {
            m_ranks = std::make_shared<const Order>(
                RankLogTexts(store, uint32_t(store.PublishedTexts()), kAlways));
        }
        m_order = std::make_shared<Order>(
            OrderLogLines(store, lines, m_column, m_ranks ? *m_ranks : Order(), kAlways));
        if (m_column == LogColumn::Source) {
            m_sourceCounts.assign(6, 0);
            for (size_t line = 0; line < lines; ++line) {
                ++m_sourceCounts[LogSourceRank(store.Line(line))];
            }
        }
        m_shownColumn = m_column;
        m_shownDescending = descending;
    });
    SettleCheck();
}

}  // namespace dvr
