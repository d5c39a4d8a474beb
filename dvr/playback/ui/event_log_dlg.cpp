/*
 * Runs the event-log viewer. The date range, kind and tab choose which day files of the program's
 * LOG folder a background LogSearch reads. Its batches are posted to the UI thread into an
 * EventLogModel shown by a sortable table. A generation number lets the window drop batches and
 * ends from any search it has cancelled or replaced. A search is complete only once the worker has
 * finished and the model has settled. Then the busy window goes, and Delete is enabled or "not
 * found" is shown. Print and deletion work only when no search is running.
 */
#include "dvr/playback/ui/event_log_dlg.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>

#include "dvr/core/control_ids.h"
#include "dvr/core/event_log.h"
#include "dvr/core/string_ids.h"
#include "dvr/core/timer_ids.h"
#include "dvr/playback/recording_search.h"
#include "dvr/playback/ui/calendar_dlg.h"
#include "dvr/playback/ui/playback_skin.h"
#include "dvr/playback/ui/report_printer.h"
#include "dvr/shell/colour_label.h"
#include "dvr/shell/fit_columns.h"
#include "dvr/shell/hover_button.h"
#include "platform/message_box.h"
#include "platform/strings.h"
#include "platform/timer_host.h"
#include "platform/ui_dispatch.h"

namespace dvr {

namespace {

constexpr int kLogWidth = 560;
constexpr int kLogHeight = 420;
constexpr int kKinds = 13;
constexpr unsigned kDateColour = 0x3232C8;
// Lines the search may run ahead of the list by.
constexpr size_t kLinesInFlight = size_t(1) << 20;

std::string Get(int id) {
    return platform::Strings::Get(id);
}

QString Text(int id) {
    return QString::fromStdString(Get(id));
}

}  // namespace

CEventLogDlg::CEventLogDlg(PlaybackHost& host, QWidget* parent, EventLogPrompts prompts)
    : QDialog(parent), m_host(host), m_prompts(std::move(prompts)) {
    setObjectName(QString::number(IDD_EVENT_LOG));
    // The window deletes itself on close; closeEvent cancels the search before that happens.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    // The timers belong to the dialog and report to OnTimer. OnInitDialog then builds every
    // control, so the window is complete when the constructor returns.
    m_timers = new platform::TimerHost([this](int id) { OnTimer(id); }, this);
    OnInitDialog();
}

// closeEvent also cancels; this call covers a dialog destroyed without a close event. The busy
// window has no parent, so it is closed here explicitly.
CEventLogDlg::~CEventLogDlg() {
    m_search.Cancel();
    if (m_busy) {
        m_busy->close();
    }
}

// An unknown id gives nullptr. Callers cast the result to the type that BuildControls registered
// under that id.
QWidget* CEventLogDlg::Control(int id) const {
    const auto found = m_controls.find(id);
    return found == m_controls.end() ? nullptr : found->second;
}

void CEventLogDlg::BuildControls() {
    // Each control gets its id both as its object name and as its key in m_controls, which Control
    // reads.
    const auto add = [this](int id, QWidget* control, QRect place) {
        control->setObjectName(QString::number(id));
        control->setGeometry(place);
        m_controls[id] = control;
        return control;
    };
    for (const auto& [id, place] : {std::pair{IDC_LOG_FROM_DATE, QRect(10, 10, 90, 22)},
                                    std::pair{IDC_LOG_TO_DATE, QRect(140, 10, 90, 22)}}) {
        auto* date = new CColorLabel(this);
        date->SetTextColor(kDateColour);
        date->setAlignment(Qt::AlignCenter);
        date->setFrameShape(QFrame::StyledPanel);
        add(id, date, place);
    }
    for (const auto& [id, place] : {std::pair{IDC_LOG_FROM_CALENDAR, QRect(104, 10, 24, 22)},
                                    std::pair{IDC_LOG_TO_CALENDAR, QRect(234, 10, 24, 22)}}) {
        auto* calendar = new CHoverButton(this);
        // The glyph strip is drawn at the button's own size, 24x22.
        calendar->SetStrip(DrawButtonStrip(place.size(), ButtonGlyph::Calendar));
        add(id, calendar, place);
    }
    auto* kind = new QComboBox(this);
    for (int i = 0; i < kKinds; ++i) {
        kind->addItem(Text(IDS_DLG_KIND_FIRST + i));
    }
    add(IDC_LOG_KIND, kind, {270, 10, 150, 22});
    add(IDC_LOG_SEARCH, new QPushButton(Text(IDS_DLG_SEARCH_START), this), {430, 8, 120, 26});
    m_tabs = new QTabBar(this);
    m_tabs->setExpanding(false);
    add(IDC_LOG_TAB, m_tabs, {10, 44, 540, 24});
    // A table, not a tree: a tree view keeps an entry of its own for every row.
    m_model = new EventLogModel(this);
    // RowsSettled may arrive after the worker's end, so both events call ListingDone, which
    // completes only once both have happened.
    connect(m_model, &EventLogModel::RowsSettled, this, [this] {
        m_rowCount = m_model->rowCount();
        ListingDone();
    });
    m_list = new QTableView(this);
    m_list->setModel(m_model);
    m_list->setShowGrid(false);
    m_list->setWordWrap(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A fixed row height taken from the font lets the view skip measuring each row.
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 4);
    m_list->horizontalHeader()->setHighlightSections(false);
    m_list->horizontalHeader()->setStretchLastSection(true);
    add(IDC_LOG_LIST, m_list, {10, 68, 540, 300});
    add(IDC_LOG_PRINT, new QPushButton(Text(IDS_DLG_PRINT), this), {230, 382, 100, 28});
    add(IDC_LOG_DELETE, new QPushButton(Text(IDS_DELETION), this), {340, 382, 100, 28});
    add(IDC_LOG_EXIT, new QPushButton(Text(IDS_DLG_LOG_EXIT), this), {450, 382, 100, 28});

    connect(static_cast<QAbstractButton*>(Control(IDC_LOG_FROM_CALENDAR)),
            &QAbstractButton::clicked, this, [this] { OnPickFromDate(); });
    connect(static_cast<QAbstractButton*>(Control(IDC_LOG_TO_CALENDAR)), &QAbstractButton::clicked,
            this, [this] { OnPickToDate(); });
    connect(static_cast<QAbstractButton*>(Control(IDC_LOG_SEARCH)), &QAbstractButton::clicked, this,
            [this] { OnSearchStart(); });
    connect(static_cast<QAbstractButton*>(Control(IDC_LOG_PRINT)), &QAbstractButton::clicked, this,
            [this] { OnPrint(); });
    connect(static_cast<QAbstractButton*>(Control(IDC_LOG_DELETE)), &QAbstractButton::clicked, this,
            [this] { OnDeleteLogs(); });
    connect(static_cast<QAbstractButton*>(Control(IDC_LOG_EXIT)), &QAbstractButton::clicked, this,
            [this] { OnCloseButton(); });
}

void CEventLogDlg::OnInitDialog() {
    setWindowTitle(Text(IDS_DLG_LOG_CAPTION));
    setFixedSize(kLogWidth, kLogHeight);
    BuildControls();
    static_cast<QComboBox*>(Control(IDC_LOG_KIND))->setCurrentIndex(kLogKindAll);
    ShowDateRange();
    // Six tabs: all channels, four channel tabs and system. The tab index is stored as m_tab,
    // which the search receives and PrintTitle maps to a channel name.
    for (int id : {int(IDS_LOG_TAB_ALL), IDS_LOG_TAB_ALL + 1, IDS_LOG_TAB_ALL + 2,
                   IDS_LOG_TAB_ALL + 3, IDS_LOG_TAB_ALL + 4, int(IDS_LOG_TAB_SYSTEM)}) {
        m_tabs->addTab(Text(id));
    }
    m_model->SetHeadings({Text(IDS_COLUMN_TIME), Text(IDS_COLUMN_CHANNEL), Text(IDS_COLUMN_EVENT)});
    const int widths[] = {135, 45, 165};
    for (int i = 0; i < 3; ++i) {
        m_list->setColumnWidth(i, widths[i]);
    }
    FitColumnsToTexts(*m_list, {{"2026-12-31 23:59:59"}, {"SYS", "CH4"}});
    // The list opens sorted newest first.
    m_list->horizontalHeader()->setSortIndicator(EventLogModel::kTimeColumn, Qt::DescendingOrder);
    m_list->setSortingEnabled(true);
    Control(IDC_LOG_DELETE)->setEnabled(false);
    m_rowCount = 0;
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) { OnTabChange(tab); });
}

std::string CEventLogDlg::Today() const {
    // tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1.
    const std::tm now = m_host.HostClock().LocalNow();
    return DateText(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
}

std::string CEventLogDlg::LogFolder() const {
    return m_host.ProgramFolderPath() + "LOG";
}

void CEventLogDlg::ShowDateRange() {
    // Both ends of the range start at today.
    m_fromDate = m_toDate = Today();
    static_cast<QLabel*>(Control(IDC_LOG_FROM_DATE))->setText(QString::fromStdString(m_fromDate));
    static_cast<QLabel*>(Control(IDC_LOG_TO_DATE))->setText(QString::fromStdString(m_toDate));
}

void CEventLogDlg::OnPickFromDate() {
    // The standard prompt returns today when closed without a pick, so the date stays non-empty.
    m_fromDate = m_prompts.pickDate(this, Today());
    static_cast<QLabel*>(Control(IDC_LOG_FROM_DATE))->setText(QString::fromStdString(m_fromDate));
}

void CEventLogDlg::OnPickToDate() {
    m_toDate = m_prompts.pickDate(this, Today());
    static_cast<QLabel*>(Control(IDC_LOG_TO_DATE))->setText(QString::fromStdString(m_toDate));
}

void CEventLogDlg::OnTabChange(int tab) {
    m_tab = tab;
    // The kind list is disabled on the system tab, where OnSearchStart allows the select entry.
    // Changing tab re-runs the search at once unless one is already running.
    Control(IDC_LOG_KIND)->setEnabled(tab != kLogTabSystem);
    if (!Searching()) {
        OnSearchStart();
    }
}

void CEventLogDlg::OnSearchStart() {
    if (Searching()) {
        return;
    }
    const int kind = static_cast<QComboBox*>(Control(IDC_LOG_KIND))->currentIndex();
    const auto refuse = [this](int textId, int captionId) {
        platform::ShowMessageBox(this, Get(textId), Get(captionId), platform::MB_OK,
                                 platform::MB_ICONERROR);
    };
    if (m_fromDate.empty() || m_toDate.empty()) {
        refuse(IDS_BAD_SEARCH_DATE, IDS_SEARCH_DATE);
        return;
    }
    // With the select entry still chosen, only the system tab may search.
    if (kind == kLogKindSelect && m_tab != kLogTabSystem) {
        refuse(IDS_SELECT_EVENT, IDS_SELECT_EVENT_CAPTION);
        return;
    }
    // A range that MakeDayRange cannot build is reported the same way as a missing date.
    const std::optional<DayRange> days = MakeDayRange(m_fromDate, m_toDate);
    if (!days) {
        refuse(IDS_BAD_SEARCH_DATE, IDS_SEARCH_DATE);
        return;
    }
    // The list stays in view: it fills as the search runs and can be looked through meanwhile.
    m_rowCount = 0;
    Control(IDC_LOG_DELETE)->setEnabled(false);
    // The busy window appears only if the search is still running after kBusyShowDelayMs.
    m_timers->Set(IDT_BUSY_SHOW, kBusyShowDelayMs);

    // Each search gets a new generation. Batches and ends from an older search carry a different
    // number and are ignored, and self is null once the window is gone.
    const uint64_t generation = ++m_searchGeneration;
    const QPointer<CEventLogDlg> self(this);
    LogSearch::Callbacks callbacks;
    callbacks.lines = [self, generation](LogBatch lines) {
        platform::PostToUi([self, generation, lines] {
            if (self && self->m_searchGeneration == generation) {
                self->AddLines(lines);
            }
        });
    };
    callbacks.linesInFlight = kLinesInFlight;
    callbacks.finished = [self, generation](int, bool) {
        platform::PostToUi([self, generation] {
            if (self && self->m_searchGeneration == generation) {
                self->m_searchEnded = true;
                self->ListingDone();
            }
        });
    };
    // The worker fills the store while the model is reset to show it. m_linesTaken is reset with
    // it, because Taken is given differences from it.
    auto store = std::make_shared<LogStore>();
    m_model->Reset(store);
    m_linesTaken = 0;
    m_searchEnded = false;
    m_search.Start({LogFolder(), *days, m_tab, kind}, std::move(store), std::move(callbacks));
    m_listing = true;
}

// lines.lines is a running total, and the worker is told only the new lines. For example, totals
// of 500 then 1200 report 500 then 700, which keeps the search within kLinesInFlight of the list.
void CEventLogDlg::AddLines(LogBatch lines) {
    m_model->Publish(lines);
    m_search.Taken(lines.lines - m_linesTaken);
    m_linesTaken = lines.lines;
    m_rowCount = m_model->rowCount();
}

void CEventLogDlg::ListingDone() {
    // m_listing guards against a second finish: SearchFinished clears it, and closeEvent clears it
    // to drop a cancelled search.
    if (m_listing && m_searchEnded && m_model->Settled()) {
        SearchFinished();
    }
}

void CEventLogDlg::SearchFinished() {
    m_listing = false;
    ++m_searchesFinished;
    // A 1 ms timer closes the busy window from the event loop rather than during this call.
    m_timers->Set(IDT_BUSY_CLOSE, 1);
    m_rowCount = m_model->rowCount();
    if (m_rowCount > 0) {
        Control(IDC_LOG_DELETE)->setEnabled(true);
    } else {
        platform::ShowMessageBox(this, Get(IDS_NOT_FOUND), Get(IDS_NOT_FOUND_CAPTION),
                                 platform::MB_OK, platform::MB_ICONEXCLAMATION);
    }
}

void CEventLogDlg::OnTimer(int id) {
    switch (id) {
        case IDT_BUSY_SHOW:
            // Killed first so the show happens once. ShowBusyDialog still skips it if the search
            // has already ended.
            m_timers->Kill(IDT_BUSY_SHOW);
            ShowBusyDialog(m_busy, this, Searching(), platform::Strings::Get(IDS_LOG_LOADING),
                           platform::Strings::Get(IDS_SEARCH_CAPTION), kBusyLogSearch);
            break;
        case IDT_BUSY_CLOSE:
            // IDT_BUSY_SHOW is killed too, so a search shorter than the delay never shows the
            // window.
            m_timers->Kill(IDT_BUSY_SHOW);
            m_timers->Kill(IDT_BUSY_CLOSE);
            CloseBusyDialog(m_busy);
            break;
        default:
            break;
    }
}

void CEventLogDlg::OnBusyStop(int message) {
    // Only the log-search stop is handled here; other messages are ignored.
    if (message == WM_STOP_LOG_SEARCH) {
        m_search.Stop();
    }
}

std::string CEventLogDlg::PrintTitle() const {
    if (m_tab == kLogTabSystem) {
        // The system tab's title starts with a fixed English word instead of a string from the
        // table.
        return "System " + Get(IDS_LOG_RECORD);
    }
    // The all-channel list is titled as its tab is.
    const std::string name = m_tab == kLogTabAll ? Get(IDS_LOG_TAB_ALL) : m_host.ChannelName(m_tab);
    return name + " " + Get(IDS_LOG_RECORD);
}

void CEventLogDlg::OnPrint() {
    // The rows are printed as they stand once they stand in their order.
    if (Searching() || Ordering()) {
        return;
    }
    // A finished search with no rows is reported again rather than printing an empty list.
    if (m_rowCount == 0) {
        platform::ShowMessageBox(this, Get(IDS_NOT_FOUND), Get(IDS_NOT_FOUND_CAPTION),
                                 platform::MB_OK, platform::MB_ICONEXCLAMATION);
        return;
    }
    if (m_prompts.print) {
        m_prompts.print(this, m_list, PrintTitle());
    }
}

void CEventLogDlg::OnDeleteLogs() {
    // Deletion needs the host's playback-user check to pass, and it is refused while a search
    // runs.
    if (Searching() || !m_host.ConfirmPlaybackUser()) {
        return;
    }
    const std::string question =
        m_fromDate + Get(IDS_FROM) + m_toDate + Get(IDS_TO) + "\n" + Get(IDS_DELETE_ALL_QUESTION);
    if (platform::ShowMessageBox(this, question, Get(IDS_FILE_DELETION), platform::MB_YESNO,
                                 platform::MB_ICONINFORMATION) != platform::IDYES) {
        return;
    }
    // A range that cannot be built deletes no files, but the list is still cleared.
    if (const std::optional<DayRange> days = MakeDayRange(m_fromDate, m_toDate)) {
        DeleteDayFiles(LogFolder(), *days);
    }
    m_model->Clear();
    m_rowCount = 0;
    // Logged after the deletion, so the line lands in a day file that stays.
    m_host.LogSystemEvent(kEventLogDeletion, Blank(Get(IDS_RECORDING_FILE_DELETION)));
    Control(IDC_LOG_DELETE)->setEnabled(false);
}

void CEventLogDlg::OnCloseButton() {
    if (Searching()) {
        platform::ShowMessageBox(this, Get(IDS_STOP_SEARCH_FIRST), Get(IDS_SEARCH_STOP_CAPTION),
                                 platform::MB_OK, platform::MB_ICONINFORMATION);
        return;
    }
    close();
}

void CEventLogDlg::closeEvent(QCloseEvent* event) {
    // A search still running is stopped and waited for before the window goes.
    m_search.Cancel();
    // Raising the generation turns every batch still queued from the cancelled search into a
    // no-op.
    ++m_searchGeneration;
    m_listing = false;  // the lines still queued are dropped
    m_timers->KillAll();
    if (m_busy) {
        m_busy->OnClose();
    }
    QDialog::closeEvent(event);
}

// Escape, Return and Enter are swallowed so they neither reject nor accept the dialog. Only Exit
// or the title-bar close button ends it.
void CEventLogDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        return;
    }
    QDialog::keyPressEvent(event);
}

// pickDate is called without a check, so it must be set. print may be left empty, which makes
// OnPrint do nothing.
EventLogPrompts StandardEventLogPrompts() {
    EventLogPrompts prompts;
    prompts.pickDate = [](QWidget* parent, const std::string& today) {
        return PickDateAtCursor(parent, today);
    };
    prompts.print = PrintEventList;
    return prompts;
}

}  // namespace dvr
