// A row of the player's list of recordings: the whole name without its extension (start,
// end, kind letter and any "-n" of a twin), the channel, the kind, the size and the hour
// folder. Sizes sort by their number; rows know their place in time whatever the list's sort.
#pragma once

#include <QString>
#include <QTreeWidgetItem>
#include <string>

#include "dvr/playback/recording_search.h"

class QTreeWidget;

namespace dvr {

// The columns of the list.
enum RecordingColumn { kNameColumn, kChannelColumn, kKindColumn, kSizeColumn, kFolderColumn };

class CRecordingItem : public QTreeWidgetItem {
public:
    // kindText is the word for the row's kind in the user's language.
    CRecordingItem(const RecordingRow& row, const QString& kindText);

    RecordingRow Row() const { return m_row; }
    // Where the recording stands in time: its start, then its twin number, then its channel.
    const std::string& TimeKey() const { return m_timeKey; }
    bool operator<(const QTreeWidgetItem& other) const override;

private:
    RecordingRow m_row;
    std::string m_timeKey;
    long long m_kilobytes;
};

// The name as listed: the file name without its extension.
QString RecordingListName(const std::string& fileName);

// The row of the recording next in time before (older) or after the row given, whatever the
// list's sort; -1 when there is none.
int RecordingNeighbourRow(const QTreeWidget& list, int row, bool older);

// Columns as wide as their headings and the widest texts they can hold, so nothing is cut;
// the width the list needs to show them all without scrolling comes back.
int FitRecordingColumns(QTreeWidget& list, const QStringList& channelNames,
                        const QStringList& kindWords);

}  // namespace dvr
