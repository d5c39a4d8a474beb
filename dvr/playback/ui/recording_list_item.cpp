/*
 * Builds the tree-widget rows for recordings, plus helpers that work across those rows. Each
 * CRecordingItem keeps its row, parses the size text once into kilobytes, and builds a time key
 * from the title part of the stem, a zero-padded twin number and the channel. operator< uses
 * kilobytes for the size column and Qt's text comparison for other columns. It falls back to the
 * time key for the name column and for any tie, so equal cells stay in time order.
 * RecordingNeighbourRow finds neighbours by that key whatever the sort, and FitRecordingColumns
 * sizes the columns from sample widest texts.
 */
#include "dvr/playback/ui/recording_list_item.h"

#include <QTreeWidget>
#include <cstring>
#include <vector>

#include "dvr/shell/fit_columns.h"
#include "dvr/video/recording_names.h"

namespace dvr {

namespace {

// "1,205KB" as 1205; -1 for a file that could not be read.
long long KilobytesOf(const std::string& sizeText) {
    // Commas and the unit are skipped rather than parsed. A text with no digit gives -1, so
    // sorting by size places it before a 0 KB file.
    long long value = 0;
    bool digits = false;
    for (char c : sizeText) {
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            digits = true;
        }
    }
    return digits ? value : -1;
}

std::string Stem(const std::string& fileName) {
    // Removes as many trailing characters as kFinalExtension has, without checking that they
    // really are that extension. A name no longer than the extension is kept whole.
    const size_t extension = std::strlen(kFinalExtension);
    return fileName.size() > extension ? fileName.substr(0, fileName.size() - extension) : fileName;
}

// The twin number as a sortable text: "" for the first, then the number padded, so "-10"
// comes after "-9".
std::string TwinOrder(const std::string& stem) {
    // Anything past the title is taken as a separator followed by the number. That number is
    // padded to 8 digits, so "3" becomes "00000003" and "10" becomes "00000010", and text order
    // matches numeric order.
    if (stem.size() <= kRecordingTitleLength) {
        return "";
    }
    std::string number = stem.substr(kRecordingTitleLength + 1);
    return std::string(number.size() < 8 ? 8 - number.size() : 0, '0') + number;
}

}  // namespace

QString RecordingListName(const std::string& fileName) {
    return QString::fromStdString(Stem(fileName));
}

CRecordingItem::CRecordingItem(const RecordingRow& row, const QString& kindText)
    : m_row(row), m_kilobytes(KilobytesOf(row.sizeText)) {
    const std::string stem = Stem(row.fileName);
    // The '\x01' separators sort below every printable character. A shorter field therefore ends
    // before a longer one that shares its prefix, instead of running into the next field.
    m_timeKey =
        stem.substr(0, kRecordingTitleLength) + '\x01' + TwinOrder(stem) + '\x01' + row.channel;
    setText(kNameColumn, RecordingListName(row.fileName));
    setText(kChannelColumn, QString::fromStdString(row.channel));
    setText(kKindColumn, kindText);
    setText(kSizeColumn, QString::fromStdString(row.sizeText));
    setText(kFolderColumn, QString::fromStdString(row.hourFolder));
    setTextAlignment(kNameColumn, Qt::AlignLeft | Qt::AlignVCenter);
    for (int column : {kChannelColumn, kKindColumn}) {
        setTextAlignment(column, Qt::AlignCenter);
    }
    setTextAlignment(kSizeColumn, Qt::AlignRight | Qt::AlignVCenter);
}

bool CRecordingItem::operator<(const QTreeWidgetItem& other) const {
    const auto* recording = dynamic_cast<const CRecordingItem*>(&other);
    if (recording == nullptr) {
        return QTreeWidgetItem::operator<(other);
    }
    // An item not yet in a tree widget compares as if the name column were sorted, that is, by
    // time key alone.
    const int column = treeWidget() != nullptr ? treeWidget()->sortColumn() : kNameColumn;
    // With equal sizes on the size column, or equal texts on another column, the comparison drops
    // to the time key, so ties keep their order in time.
    if (column == kSizeColumn && m_kilobytes != recording->m_kilobytes) {
        return m_kilobytes < recording->m_kilobytes;
    }
    if (column != kNameColumn && column != kSizeColumn && text(column) != other.text(column)) {
        return QTreeWidgetItem::operator<(other);
    }
    return m_timeKey < recording->m_timeKey;
}

// Scans every top-level row. It keeps only keys strictly on the requested side and, among those,
// the one nearest the current key. A row with an equal key is never chosen.
int RecordingNeighbourRow(const QTreeWidget& list, int row, bool older) {
    const auto* current = dynamic_cast<const CRecordingItem*>(list.topLevelItem(row));
    if (current == nullptr) {
        return -1;
    }
    int found = -1;
    const std::string* foundKey = nullptr;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        const auto* item = dynamic_cast<const CRecordingItem*>(list.topLevelItem(i));
        if (item == nullptr || i == row) {
            continue;
        }
        const std::string& key = item->TimeKey();
        const bool onTheSide = older ? key < current->TimeKey() : key > current->TimeKey();
        const bool nearer = foundKey == nullptr || (older ? key > *foundKey : key < *foundKey);
        if (onTheSide && nearer) {
            found = i;
            // This points into the item's own string and stays valid only while the list is not
            // changed.
            foundKey = &key;
        }
    }
    return found;
}

int FitRecordingColumns(QTreeWidget& list, const QStringList& channelNames,
                        const QStringList& kindWords) {
    for (int column = 0; column < list.columnCount(); ++column) {
        list.setColumnWidth(column, 0);  // from the texts alone
    }
    // One sample list per column, indexed by RecordingColumn. The enum has exactly five values.
    std::vector<QStringList> widest(5);
    widest[kNameColumn] << "2026-12-31 23h59m59s-12-31 23h59m59sM-99";
    widest[kChannelColumn] = channelNames;
    widest[kKindColumn] = kindWords;
    widest[kSizeColumn] << "99,999,999KB";
    widest[kFolderColumn] << "2026123123";
    return FitColumnsToTexts(list, widest, kNameColumn);
}

}  // namespace dvr
