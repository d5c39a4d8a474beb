/*
 * Sizes each column of a tree or table view to the widest of three widths: its current width, its
 * heading plus margins and sort-arrow room, and its longest sample text plus cell margins. It then
 * returns the sum of the widths plus the vertical scroll bar and the frame. ColumnHeader picks the
 * header for the view type.
 */
#include "dvr/shell/fit_columns.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTreeView>
#include <algorithm>

namespace dvr {

QHeaderView* ColumnHeader(QAbstractItemView& list) {
    if (auto* tree = qobject_cast<QTreeView*>(&list)) {
        return tree->header();
    }
    if (auto* table = qobject_cast<QTableView*>(&list)) {
        return table->horizontalHeader();
    }
    return nullptr;
}

int FitColumnsToTexts(QAbstractItemView& list, const std::vector<QStringList>& widest,
                      int iconColumn) {
    QHeaderView* header = ColumnHeader(list);
    // Without a header or a model nothing is resized and 0 is returned.
    if (header == nullptr || list.model() == nullptr) {
        return 0;
    }
    const QFontMetrics cells(list.font());
    const QFontMetrics headings(header->font());
    const QStyle* style = list.style();
    // Room around a heading: its margins and the sort arrow; around a cell: its margins.
    const int headerMargin = style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int headingRoom =
        2 * headerMargin + style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header) + 2;
    const int cellRoom =
        2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1) + 4;
    int total = 0;
    for (int column = 0; column < header->count(); ++column) {
        const QString heading = list.model()->headerData(column, Qt::Horizontal).toString();
        int width = std::max(header->sectionSize(column),
                             headings.horizontalAdvance(heading) + headingRoom);
        // Columns beyond widest keep the larger of their current and heading width.
        if (column < int(widest.size())) {
            int text = 0;
            for (const QString& sample : widest[size_t(column)]) {
                text = std::max(text, cells.horizontalAdvance(sample));
            }
            if (column == iconColumn) {
                // The icon column adds the small icon size and a 4-pixel gap to its text width.
                text += style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &list) + 4;
            }
            width = std::max(width, text + cellRoom);
        }
        header->resizeSection(column, width);
        total += width;
    }
    // The scroll bar's hinted width counts whether or not it shows, and the frame counts on both
    // sides.
    return total + list.verticalScrollBar()->sizeHint().width() + 2 * list.frameWidth();
}

}  // namespace dvr
