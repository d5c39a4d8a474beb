#include "dvr/shell/fit_columns.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>
#include <algorithm>

namespace dvr {

int FitColumnsToTexts(QTreeWidget& list, const std::vector<QStringList>& widest, int iconColumn) {
    QHeaderView* header = list.header();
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
    for (int column = 0; column < list.columnCount(); ++column) {
        int width =
            std::max(list.columnWidth(column),
                     headings.horizontalAdvance(list.headerItem()->text(column)) + headingRoom);
        if (column < int(widest.size())) {
            int text = 0;
            for (const QString& sample : widest[size_t(column)]) {
                text = std::max(text, cells.horizontalAdvance(sample));
            }
            if (column == iconColumn) {
                text += style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &list) + 4;
            }
            width = std::max(width, text + cellRoom);
        }
        list.setColumnWidth(column, width);
        total += width;
    }
    return total + list.verticalScrollBar()->sizeHint().width() + 2 * list.frameWidth();
}

}  // namespace dvr
