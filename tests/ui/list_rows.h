// The rows of a list window as the user meets them: how many, a cell's text, choosing rows and
// clicking one.
#pragma once

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QString>

namespace testing_support {

inline int ListRows(const QAbstractItemView& list) {
    return list.model()->rowCount();
}

inline QString CellText(const QAbstractItemView& list, int row, int column) {
    return list.model()->index(row, column).data().toString();
}

// Adds the row to the rows chosen, as a Ctrl-click does.
inline void ChooseRow(QAbstractItemView& list, int row) {
    list.selectionModel()->select(list.model()->index(row, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

inline void ChooseAllRows(QAbstractItemView& list) {
    for (int row = 0; row < ListRows(list); ++row) {
        ChooseRow(list, row);
    }
}

inline bool RowChosen(const QAbstractItemView& list, int row) {
    return list.selectionModel()->isRowSelected(row, QModelIndex());
}

// A plain click of the mouse on the row's first cell, scrolled into sight first.
inline void ClickListRow(QAbstractItemView& list, int row) {
    const QModelIndex cell = list.model()->index(row, 0);
    list.scrollTo(cell);
    const QPointF at = list.visualRect(cell).center();
    const QPointF global = list.viewport()->mapToGlobal(at);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, global, Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(list.viewport(), &event);
    }
}

}  // namespace testing_support
