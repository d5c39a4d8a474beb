// The event-log viewer: the events of the day log files of a date range, by channel tab and
// event kind, newest first; printing the list and deleting the range's day files. The search
// runs on a worker (LogSearch) and the list fills while it runs; the rows are an EventLogModel
// of packed lines, so years of days list in little time and memory.
#pragma once

#include <QDialog>
#include <QPointer>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dvr/playback/log_query.h"
#include "dvr/playback/playback_host.h"
#include "dvr/playback/ui/busy_dlg.h"
#include "dvr/playback/ui/event_log_model.h"

class QAbstractItemView;
class QTabBar;
class QTableView;

namespace platform {
class TimerHost;
}

namespace dvr {

struct EventLogPrompts {
    // A date "YYYY-MM-DD" from the calendar pop-up (today's when none was picked).
    std::function<std::string(QWidget* parent, const std::string& today)> pickDate;
    // Prints the list under the title; empty: the printer of the report.
    std::function<void(QWidget* parent, QAbstractItemView* list, const std::string& title)> print;
};
EventLogPrompts StandardEventLogPrompts();

class CEventLogDlg : public QDialog, public BusyOwner {
    Q_OBJECT
public:
    explicit CEventLogDlg(PlaybackHost& host, QWidget* parent = nullptr,
                          EventLogPrompts prompts = StandardEventLogPrompts());
    ~CEventLogDlg() override;

    void OnInitDialog();
    void ShowDateRange();
    void OnPickFromDate();
    void OnPickToDate();
    void OnSearchStart();
    void OnTabChange(int tab);
    void OnPrint();
    void OnDeleteLogs();
    void OnCloseButton();
    void OnTimer(int id);
    void OnBusyStop(int message) override;

    QWidget* Control(int id) const;
    QTableView* List() const { return m_list; }
    const EventLogModel& Model() const { return *m_model; }
    int RowCount() const { return m_rowCount; }
    // The search runs, or the lines it found are not all listed yet.
    bool SearchRunning() const { return Searching(); }
    // The rows are being put in the order asked for (a sort of many rows takes a moment).
    bool Ordering() const { return !m_model->Settled(); }
    int SearchesFinished() const { return m_searchesFinished; }
    CBusyDlg* BusyDialog() const { return m_busy; }
    platform::TimerHost& Timers() { return *m_timers; }
    // The report's title for the current tab.
    std::string PrintTitle() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void AddLines(LogBatch lines);
    // Ends the search's listing once the search has ended and its lines stand in their rows.
    void ListingDone();
    void SearchFinished();
    bool Searching() const { return m_search.Running() || m_listing; }
    std::string Today() const;
    std::string LogFolder() const;

    PlaybackHost& m_host;
    EventLogPrompts m_prompts;
    platform::TimerHost* m_timers = nullptr;
    std::string m_fromDate;
    std::string m_toDate;
    int m_tab = kLogTabAll;
    int m_rowCount = 0;
    LogSearch m_search;
    uint64_t m_searchGeneration = 0;
    int m_searchesFinished = 0;
    // From a search's start until its end has reached the window: the search's thread ends
    // before the window has listed the last lines it handed on.
    bool m_listing = false;
    bool m_searchEnded = false;  // the search's end has reached the window
    size_t m_linesTaken = 0;
    QPointer<CBusyDlg> m_busy;
    std::map<int, QWidget*> m_controls;
    QTableView* m_list = nullptr;
    EventLogModel* m_model = nullptr;
    QTabBar* m_tabs = nullptr;
};

}  // namespace dvr
