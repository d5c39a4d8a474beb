#include "dvr/admin/ui/week_table.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableWidget>
#include <algorithm>

#include "dvr/admin/reservation_store.h"
#include "dvr/admin/ui/page_support.h"
#include "dvr/core/string_ids.h"

namespace dvr {

namespace {

QString WeekdayName(int weekday) {
    return weekday == 1 ? Text(IDS_WEEKDAY_SUN) : Text(IDS_WEEKDAY_MON + weekday - 2);
}

// The widest text a channel's cell can show, whatever is reserved: the widest hours with the
// widest function's word.
QString WidestReservationText(const QFontMetrics& metrics) {
    const auto width = [&metrics](const std::string& text) {
        return metrics.horizontalAdvance(QString::fromStdString(text));
    };
    std::string hours;
    for (int start = 0; start < kLastHour; ++start) {
        for (int end = 0; end <= kLastHour; ++end) {
            const std::string text = ReservationCellText(MakeReservation(start, end, 0));
            const std::string candidate = text.substr(0, text.find(' '));
            hours = width(candidate) > width(hours) ? candidate : hours;
        }
    }
    std::string widest;
    for (int function : {kReservedMotion, kReservedRecording, kReservedMotionRecording}) {
        const std::string text = ReservationCellText(MakeReservation(0, 1, function));
        const std::string candidate = hours + text.substr(text.find(' '));
        widest = width(candidate) > width(widest) ? candidate : widest;
    }
    return QString::fromStdString(widest);
}

// What the widest reservation needs of a channel's column, measured as the table measures its
// cells: with it shown in the first channel's first cell for the moment.
int WidestReservationCell(QTableWidget* table) {
    QTableWidgetItem* cell = table->item(0, 1);
    if (cell == nullptr) {
        return 0;
    }
    const QString shown = cell->text();
    cell->setText(WidestReservationText(table->fontMetrics()));
    const int width = static_cast<const QAbstractItemView*>(table)->sizeHintForColumn(1);
    cell->setText(shown);
    return width;
}

}  // namespace

QTableWidget* NewWeekTable(int id) {
    auto* table = Named(new QTableWidget(kWeekdays, kChannels + 1), id);
    QStringList headers{Text(IDS_WEEKDAY_COLUMN)};
    for (int ch = 1; ch <= kChannels; ++ch) {
        headers << Text(IDS_LIST_CH1 + ch - 1);
    }
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setShowGrid(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int d = 1; d <= kWeekdays; ++d) {
        auto* day = new QTableWidgetItem(WeekdayName(d));
        day->setTextAlignment(Qt::AlignCenter);
        table->setItem(d - 1, 0, day);
    }
    return table;
}

void FillWeekTable(QTableWidget* table, const ReservationLookup& entry) {
    for (int d = 1; d <= kWeekdays; ++d) {
        for (int ch = 1; ch <= kChannels; ++ch) {
            const std::string text = ReservationCellText(entry(ch, d));
            table->setItem(d - 1, ch, new QTableWidgetItem(QString::fromStdString(text)));
        }
    }
}

void FitWeekTable(QTableWidget* table) {
    // The whole week and every column at once: no cell wraps, no heading is cut and nothing
    // needs scrolling. The columns are as wide as the widest reservation needs, whether one is
    // shown or not, so that the table keeps its width when one is applied.
    table->setWordWrap(false);
    QHeaderView* header = table->horizontalHeader();
    const auto* view = static_cast<const QAbstractItemView*>(table);
    int widest = WidestReservationCell(table);
    for (int column = 0; column < table->columnCount(); ++column) {
        widest =
            std::max({widest, view->sizeHintForColumn(column), header->sectionSizeHint(column)});
    }
    if (header->sectionResizeMode(0) == QHeaderView::Stretch) {
        table->setMinimumWidth(widest * table->columnCount() + 2 * table->frameWidth());
    } else {
        for (int column = 0; column < table->columnCount(); ++column) {
            table->setColumnWidth(column, widest);
        }
    }
    int height = header->sizeHint().height() + 2 * table->frameWidth();
    for (int row = 0; row < table->rowCount(); ++row) {
        height += table->rowHeight(row);
    }
    table->setMinimumHeight(height);
}

QString WeekTableCell(const QTableWidget* table, int weekday, int column) {
    const QTableWidgetItem* item = table->item(weekday - 1, column);
    return item != nullptr ? item->text() : QString();
}

}  // namespace dvr
