// The week's reservations as a table: a day column, Sunday first, then one column per channel
// whose cells read "22~06 Record". The reservation dialog and the channel page show it.
#pragma once

#include <QString>
#include <functional>

#include "dvr/core/main_dialog_state.h"

class QTableWidget;

namespace dvr {

using ReservationLookup = std::function<const ReservationEntry&(int ch, int weekday)>;

// A read-only table with its headings and day names; the control gets its dialog id.
QTableWidget* NewWeekTable(int id);
void FillWeekTable(QTableWidget* table, const ReservationLookup& entry);
// Sizes the columns (or, for stretched columns, the table) so that no heading or cell is cut or
// wraps, and the table tall enough for the whole week.
void FitWeekTable(QTableWidget* table);
// What a weekday's row (1 = Sunday) shows in a column (0 the day, 1-4 the channels).
QString WeekTableCell(const QTableWidget* table, int weekday, int column);

}  // namespace dvr
