#include "dvr/admin/ui/week_table.h"

#include <QHeaderView>
#include <QTableWidget>

#include "dvr/admin/reservation_store.h"
#include "dvr/admin/ui/page_support.h"
#include "dvr/core/string_ids.h"

namespace dvr {

namespace {

QString WeekdayName(int weekday) {
    return weekday == 1 ? Text(IDS_WEEKDAY_SUN) : Text(IDS_WEEKDAY_MON + weekday - 2);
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

QString WeekTableCell(const QTableWidget* table, int weekday, int column) {
    const QTableWidgetItem* item = table->item(weekday - 1, column);
    return item != nullptr ? item->text() : QString();
}

}  // namespace dvr
