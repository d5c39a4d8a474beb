// Widths of a list's columns from their texts, so no heading or cell is cut.
#pragma once

#include <QStringList>
#include <vector>

class QAbstractItemView;
class QHeaderView;

namespace dvr {

// Makes each column as wide as its heading (with the sort arrow) and the widest of the texts
// given for it (widest[column], missing ones count as none), never narrower than it is;
// iconColumn (-1 for none) has room for a small picture. Gives back the width the list needs
// to show every column without scrolling. The list is a tree or a table view with a model.
int FitColumnsToTexts(QAbstractItemView& list, const std::vector<QStringList>& widest,
                      int iconColumn = -1);

// The header over a tree's or a table's columns; null for any other view.
QHeaderView* ColumnHeader(QAbstractItemView& list);

}  // namespace dvr
