// The player's window: its controls, their places and texts, the keys and closing.
#include "dvr/playback/ui/player_dlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTabBar>
#include <QTableView>

#include "dvr/core/control_ids.h"
#include "dvr/core/string_ids.h"
#include "dvr/core/timer_ids.h"
#include "dvr/playback/ui/backup_dlg.h"
#include "dvr/playback/ui/calendar_dlg.h"
#include "dvr/playback/ui/file_delete_dlg.h"
#include "dvr/playback/ui/playback_skin.h"
#include "dvr/playback/ui/playback_view.h"
#include "dvr/playback/ui/recording_list_model.h"
#include "dvr/shell/colour_label.h"
#include "dvr/shell/hover_button.h"
#include "platform/strings.h"
#include "platform/timer_host.h"

namespace dvr {

namespace {

QString Text(int id) {
    return QString::fromStdString(platform::Strings::Get(id));
}

// Places of the controls in the 740 x 480 window: the picture and the transport on the left,
// the search and the list on the right.
constexpr QRect kList(385, 118, 345, 352);

// One hover button: its control id, its place in the window, what is drawn on it, its text for
// Text glyphs, and its tooltip string id, where 0 means no tooltip.
struct HoverPlace {
    int id;
    QRect place;
    ButtonGlyph glyph;
    const char* text;
    int tipId;
};
// Play and Pause have the same place, so only one of them may be visible at a time; ResetPlayback
// shows Play and hides Pause. The four rate buttons must have consecutive ids starting at
// IDC_PLAYER_RATE1, because ConnectControls links them by offset to kPlaybackRates.
constexpr HoverPlace kHoverButtons[] = {
    {IDC_PLAYER_STEP_BACK, {10, 370, 36, 28}, ButtonGlyph::Text, "-", 0},
    {IDC_PLAYER_PLAY, {50, 370, 36, 28}, ButtonGlyph::Play, "", IDS_TIP_PLAY},
    {IDC_PLAYER_PAUSE, {50, 370, 36, 28}, ButtonGlyph::Pause, "", IDS_TIP_PAUSE},
    {IDC_PLAYER_STOP, {90, 370, 36, 28}, ButtonGlyph::Stop, "", IDS_TIP_STOP},
    {IDC_PLAYER_STEP_FORWARD, {130, 370, 36, 28}, ButtonGlyph::Text, "+", 0},
    {IDC_PLAYER_OLDER, {186, 370, 36, 28}, ButtonGlyph::Older, "", IDS_TIP_PAGE_DOWN},
    {IDC_PLAYER_NEWER, {226, 370, 36, 28}, ButtonGlyph::Newer, "", IDS_TIP_PAGE_UP},
    {IDC_PLAYER_STILL, {282, 370, 44, 28}, ButtonGlyph::Still, "", IDS_TIP_STILL},
    {IDC_PLAYER_RATE1, {10, 406, 36, 28}, ButtonGlyph::Text, "1", 0},
    {IDC_PLAYER_RATE1 + 1, {50, 406, 36, 28}, ButtonGlyph::Text, "2", 0},
    {IDC_PLAYER_RATE1 + 2, {90, 406, 36, 28}, ButtonGlyph::Text, "4", 0},
    {IDC_PLAYER_RATE1 + 3, {130, 406, 36, 28}, ButtonGlyph::Text, "8", 0},
    {IDC_PLAYER_FROM_CALENDAR, {480, 9, 24, 22}, ButtonGlyph::Calendar, "", 0},
    {IDC_PLAYER_TO_CALENDAR, {480, 37, 24, 22}, ButtonGlyph::Calendar, "", 0},
};

}  // namespace

// Each prompt runs a modal dialog. An empty path or std::nullopt means the user cancelled or chose
// nothing.
PlayerPrompts StandardPlayerPrompts() {
    PlayerPrompts prompts;
    prompts.saveStillPath = [](QWidget* parent) {
        QFileDialog dialog(parent);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix("jpg");
        dialog.setNameFilter("JPEG file(*.jpg)");
        // An accepted dialog that has no selected file still gives an empty string, so callers
        // only need to test for empty.
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
                   ? dialog.selectedFiles().first().toStdString()
                   : std::string();
    };
    // Qt returns an empty string when the dialog is cancelled.
    prompts.openFilePath = [](QWidget* parent) {
        return QFileDialog::getOpenFileName(
                   parent, {}, {}, "VEXO file(*.VEXO);;JPEG file(*.jpg *.Jpg);;AVI Files(*.avi)")
            .toStdString();
    };
    prompts.pickDate = [](QWidget* parent, const std::string& today) {
        return PickDateAtCursor(parent, today);
    };
    prompts.runBackup = [](CBackupDlg& dialog) { dialog.exec(); };
    // In the returned pair, first means the record root and second means the backup root, which is
    // how OnDeleteAll reads it.
    prompts.chooseRoots = [](QWidget* parent, const std::string& record,
                             const std::string& backup) -> std::optional<std::pair<bool, bool>> {
        CFileDeleteDlg dialog(record, backup, parent);
        if (dialog.exec() != QDialog::Accepted) {
            return std::nullopt;
        }
        return std::make_pair(dialog.DeleteRecordRoot(), dialog.DeleteBackupRoot());
    };
    return prompts;
}

// The constructor runs OnInitDialog itself, so every control exists by the time the constructor
// returns. WA_DeleteOnClose means that closing the window also destroys the object.
CPlayerDlg::CPlayerDlg(PlaybackHost& host, QWidget* parent, PlayerPrompts prompts)
    : CSkinDialog(parent), m_host(host), m_prompts(std::move(prompts)), m_graph(host.HostClock()) {
    setObjectName(QString::number(IDD_PLAYER));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    // The timer host is a child of the dialog and sends every timer id to OnTimer.
    m_timers = new platform::TimerHost([this](int id) { OnTimer(id); }, this);
    OnInitDialog();
}

// It clears m_deleteRunning before Stop so that the worker's keep-going test fails, the deletion
// loop ends early, and the join does not wait for the whole deletion.
CPlayerDlg::~CPlayerDlg() {
    // The workers may still post: they are stopped and joined before anything goes.
    m_search.Cancel();
    m_deleteRunning = false;
    m_deleteWorker.Stop();
    if (m_busy) {
        m_busy->close();
    }
    // In full screen the view has been detached with setParent(nullptr), so deleting the dialog's
    // children would not reach it. Otherwise Qt deletes it along with the dialog.
    if (m_view != nullptr && m_fullScreen) {
        delete m_view;
    }
}

// Every control is named after its id and entered in m_controls. If an id is added twice, the map
// keeps only the later control.
template <typename T>
T* CPlayerDlg::Add(int id, QRect place) {
    auto* control = new T(this);
    control->setObjectName(QString::number(id));
    control->setGeometry(place);
    m_controls[id] = control;
    return control;
}

// It returns nullptr for an id that was never added. Many callers cast and use the result
// directly, so they depend on the id having been added in BuildControls.
QWidget* CPlayerDlg::Control(int id) const {
    const auto found = m_controls.find(id);
    return found == m_controls.end() ? nullptr : found->second;
}

// It does nothing when the id does not name a QLabel or one of its subclasses.
void CPlayerDlg::SetLabel(int id, const std::string& text) {
    if (auto* label = qobject_cast<QLabel*>(Control(id))) {
        // Hidden, set and shown again, so the skin behind the old text is repainted.
        label->hide();
        label->setText(QString::fromStdString(text));
        label->show();
    }
}

void CPlayerDlg::OnInitDialog() {
    setWindowTitle(kPlayerCaption);
    BuildControls();
    // The list is as wide as its columns need, the tabs as their names; the window grows with
    // the wider.
    const int rightMargin = kPlayerWidth - (kList.x() + kList.width());
    const int right = std::max(m_list->geometry().right(), m_tabs->geometry().right());
    // QRect::right() is x + width - 1. A list widened to 400 has right = 784, so the window
    // becomes max(740, 784 + 1 + 10) = 795 wide.
    setFixedSize(std::max(kPlayerWidth, right + 1 + rightMargin), kPlayerHeight);
    // The light strips go behind the dark-text labels. The background is drawn only after
    // setFixedSize and after BuildControls has widened the list, so size() and the list's geometry
    // are final.
    std::vector<QRect> strips;
    for (int id : {IDC_PLAYER_FILE_LABEL, IDC_PLAYER_INFO_LABEL, IDC_PLAYER_FROM_DATE,
                   IDC_PLAYER_TO_DATE, IDC_PLAYER_FROM_LABEL, IDC_PLAYER_TO_LABEL}) {
        strips.push_back(Control(id)->geometry());
    }
    CopySkinBitmap(DrawPanelBackground(size(), {kPlayerPictureRect, m_list->geometry()}, strips));
    // The signals are connected last, so none of the setup in InitControls calls any handler.
    InitToolTips();
    InitControls();
    ConnectControls();
    // Without a primary screen the window stays where it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

// The view is registered by hand under IDC_PLAYER_PICTURE so that Control() finds it like any
// other control.
void CPlayerDlg::BuildControls() {
    m_view = new CPlaybackView(this);
    m_view->setObjectName(QString::number(IDC_PLAYER_PICTURE));
    m_view->setGeometry(kPlayerPictureRect);
    m_controls[IDC_PLAYER_PICTURE] = m_view;

    Add<CColorLabel>(IDC_PLAYER_FILE_LABEL, {10, 288, 360, 18})->SetTextColor(0x3C3C3C);
    Add<CColorLabel>(IDC_PLAYER_INFO_LABEL, {10, 306, 360, 18})->SetTextColor(0xFF0000);
    Add<CColorLabel>(IDC_PLAYER_FRAMES_CAPTION, {10, 324, 80, 18})->SetTextColor(0xC8C8C8);
    Add<CColorLabel>(IDC_PLAYER_FRAME_COUNTER, {92, 324, 110, 18})->SetTextColor(0xC8C8C8);
    Add<CColorLabel>(IDC_PLAYER_RATE_LABEL, {206, 324, 164, 18})->SetTextColor(0xC8C8C8);
    m_slider = Add<QSlider>(IDC_PLAYER_SLIDER, {10, 344, 360, 22});
    m_slider->setOrientation(Qt::Horizontal);

    // Each strip is drawn for the size of its own button, so the 44-wide Still button gets wider
    // frames.
    for (const HoverPlace& place : kHoverButtons) {
        auto* button = Add<CHoverButton>(place.id, place.place);
        button->SetStrip(DrawButtonStrip(place.place.size(), place.glyph, place.text));
    }
    auto* load = Add<QPushButton>(IDC_PLAYER_LOAD, {186, 406, 76, 28});
    load->setText(Text(IDS_DLG_LOAD));
    auto* keep = Add<QPushButton>(IDC_PLAYER_KEEP, {10, 442, 120, 28});
    keep->setText(Text(IDS_DLG_CUSTODY));
    auto* deleteAll = Add<QPushButton>(IDC_PLAYER_DELETE_ALL, {140, 442, 150, 28});
    deleteAll->setText(Text(IDS_DLG_ALL_FILE_DELETION));

    // The search area.
    auto* fromDate = Add<CColorLabel>(IDC_PLAYER_FROM_DATE, {385, 10, 90, 20});
    auto* toDate = Add<CColorLabel>(IDC_PLAYER_TO_DATE, {385, 38, 90, 20});
    for (CColorLabel* date : {fromDate, toDate}) {
        date->SetTextColor(0x000000);
        date->setAlignment(Qt::AlignCenter);
    }
    auto* fromHour = Add<QComboBox>(IDC_PLAYER_FROM_HOUR, {510, 9, 52, 22});
    auto* toHour = Add<QComboBox>(IDC_PLAYER_TO_HOUR, {510, 37, 52, 22});
    // There are 24 entries, "0" to "23", so an index equals its hour, and InitControls selects
    // hours by index.
    for (QComboBox* hours : {fromHour, toHour}) {
        for (int hour = 0; hour < 24; ++hour) {
            hours->addItem(QString::number(hour));
        }
    }
    Add<CColorLabel>(IDC_PLAYER_FROM_LABEL, {566, 11, 70, 18})->setText(Text(IDS_DLG_START_TIME));
    Add<CColorLabel>(IDC_PLAYER_TO_LABEL, {566, 39, 70, 18})->setText(Text(IDS_DLG_END_TIME));
    for (int id : {IDC_PLAYER_FROM_LABEL, IDC_PLAYER_TO_LABEL}) {
        auto* label = static_cast<CColorLabel*>(Control(id));
        label->SetTextColor(0x000000);
    }
    auto* search = Add<QPushButton>(IDC_PLAYER_SEARCH, {645, 9, 85, 50});
    search->setText(Text(IDS_DLG_SEARCH));
    // The kind and root choices are passed to the handlers by index: kind is 0 all, 1 save, 2
    // motion, and root is 0 default, 1 backup.
    auto* kind = Add<QComboBox>(IDC_PLAYER_KIND, {385, 66, 100, 22});
    kind->addItems({Text(IDS_TAB_ALL), Text(IDS_DLG_KIND_SAVE), Text(IDS_SECTION_MOTION)});
    auto* root = Add<QComboBox>(IDC_PLAYER_ROOT, {490, 66, 145, 22});
    root->addItems({Text(IDS_DLG_DEFAULT_DIRECTORY), Text(IDS_DLG_BACKUP_DIRECTORY)});
    Add<CColorLabel>(IDC_PLAYER_TOTAL, {640, 68, 90, 18})->SetTextColor(0xC8C8C8);

    m_tabs = Add<QTabBar>(IDC_PLAYER_TAB, {kList.x(), 94, kList.width(), 24});
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(false);
    // Every tab whole and in sight: no scroll arrows, no eliding; the bar is as wide as its
    // tabs need (names in Korean or Japanese are wider than in English).
    m_tabs->setUsesScrollButtons(false);
    m_tabs->setElideMode(Qt::ElideNone);
    m_tabs->addTab(Text(IDS_TAB_ALL));
    // Tab 0 is "all", so tab n is channel n for n from 1 to kChannels.
    for (int ch = 1; ch <= kChannels; ++ch) {
        QString name = QString::fromStdString(m_host.ChannelName(ch));
        // Names of 8 or more characters are cut to 8 and get "..": a 9-character name becomes its
        // first 8 characters plus "..", and a name of exactly 8 characters also gets "..".
        if (name.size() >= 8) {
            name = name.left(8) + "..";
        }
        m_tabs->addTab(name);
    }
    // The bar is never narrower than the list and widens to its sizeHint when the tab names need
    // more room.
    m_tabs->resize(std::max(kList.width(), m_tabs->sizeHint().width()), m_tabs->height());
    m_model = new RecordingListModel(this);
    m_model->SetHeadings({Text(IDS_COLUMN_FILE_NAME), Text(IDS_COLUMN_CHANNEL_NAME),
                          Text(IDS_COLUMN_SECTION), Text(IDS_COLUMN_FILE_SIZE),
                          Text(IDS_COLUMN_FOLDER_NAME)});
    m_model->SetKindWords(Text(IDS_SECTION_RECORD), Text(IDS_SECTION_MOTION));
    // The event filter lets eventFilter take the list's Up, Down, Delete, Return, Enter and Space
    // keys before the view handles them.
    m_list = Add<QTableView>(IDC_PLAYER_LIST, kList);
    SetUpRecordingList(*m_list, *m_model);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->installEventFilter(this);
    QStringList channels;
    for (int ch = 1; ch <= kChannels; ++ch) {
        channels << QString::fromStdString(m_host.ChannelName(ch));
    }
    // The columns are sized for the longest channel names and kind words. The returned width only
    // ever widens the list; its height stays at kList's height.
    const int width = FitRecordingColumns(*m_list, channels,
                                          {Text(IDS_SECTION_MOTION), Text(IDS_SECTION_RECORD)});
    m_list->setGeometry(
        QRect(kList.topLeft(), QSize(std::max(kList.width(), width), kList.height())));
}

// Only buttons with a nonzero tipId get a tooltip.
void CPlayerDlg::InitToolTips() {
    for (const HoverPlace& place : kHoverButtons) {
        if (place.tipId != 0) {
            static_cast<CHoverButton*>(Control(place.id))->SetToolTipText(Text(place.tipId));
        }
    }
}

// The Older, Newer and Stop buttons are left disabled here. The channel names are cached under
// indexes 1 to kChannels, so m_channelNames needs room for index kChannels.
void CPlayerDlg::ResetPlayback() {
    m_state = PlaybackState::None;
    m_fullScreen = false;
    m_tab = 0;
    m_kind = RecordingKind::All;
    m_rootChoice = 0;
    m_rowCount = 0;
    Control(IDC_PLAYER_PLAY)->show();
    Control(IDC_PLAYER_PAUSE)->hide();
    for (int id : {IDC_PLAYER_OLDER, IDC_PLAYER_NEWER, IDC_PLAYER_STOP}) {
        Control(id)->setEnabled(false);
    }
    m_searchRoot = m_host.RecordRoot();
    m_graph.Release();
    for (int ch = 1; ch <= kChannels; ++ch) {
        m_channelNames[ch] = m_host.ChannelName(ch);
    }
    m_rate = 1.0;
    m_stepCounter = 0;
    m_totalFrames = 0;
    // The slider works in thousandths of the file, so 500 puts it halfway.
    m_slider->setRange(0, 1000);
    m_slider->setValue(500);
    m_slider->setTickInterval(1);
}

// ResetPlayback runs first because the labels and totals below read the state it sets.
void CPlayerDlg::InitControls() {
    ResetPlayback();
    const std::tm now = m_host.HostClock().LocalNow();
    m_fromDate = m_toDate = Today();
    SetLabel(IDC_PLAYER_FROM_DATE, m_fromDate);
    SetLabel(IDC_PLAYER_TO_DATE, m_toDate);
    const HourRange hours = DefaultSearchHours(now.tm_hour);
    static_cast<QComboBox*>(Control(IDC_PLAYER_FROM_HOUR))->setCurrentIndex(hours.from);
    static_cast<QComboBox*>(Control(IDC_PLAYER_TO_HOUR))->setCurrentIndex(hours.to);
    static_cast<QComboBox*>(Control(IDC_PLAYER_KIND))->setCurrentIndex(0);
    static_cast<QComboBox*>(Control(IDC_PLAYER_ROOT))->setCurrentIndex(0);

    m_tabs->setCurrentIndex(0);
    // The starting order is set before sorting is turned on, so the list first shows column 0 in
    // descending order.
    m_list->sortByColumn(0, Qt::DescendingOrder);
    m_list->setSortingEnabled(true);

    SetLabel(IDC_PLAYER_FRAMES_CAPTION, Text(IDS_DLG_FRAMES).toStdString());
    ShowNoFile();
    ShowRateText();
    ShowTotals();
}

// tm_year counts from 1900 and tm_mon from 0, which is why 1900 and 1 are added.
std::string CPlayerDlg::Today() const {
    const std::tm now = m_host.HostClock().LocalNow();
    return DateText(now.tm_year + 1900, now.tm_mon + 1, now.tm_mday);
}

void CPlayerDlg::ConnectControls() {
    // Every id passed here must name a button, because Control(id) is cast to QAbstractButton
    // without a check.
    const auto on = [this](int id, auto handler) {
        connect(static_cast<QAbstractButton*>(Control(id)), &QAbstractButton::clicked, this,
                handler);
    };
    on(IDC_PLAYER_PLAY, [this] { OnPlay(); });
    on(IDC_PLAYER_PAUSE, [this] { OnPause(); });
    on(IDC_PLAYER_STOP, [this] { OnStop(); });
    on(IDC_PLAYER_STEP_BACK, [this] { OnStepBack(); });
    on(IDC_PLAYER_STEP_FORWARD, [this] { OnStepForward(); });
    on(IDC_PLAYER_OLDER, [this] { OnPrevFile(); });
    on(IDC_PLAYER_NEWER, [this] { OnNextFile(); });
    on(IDC_PLAYER_STILL, [this] { OnSaveJpeg(); });
    // Rate button i sets kPlaybackRates[i], so the order of kPlaybackRates must match the button
    // texts 1, 2, 4 and 8.
    for (int i = 0; i < 4; ++i) {
        on(IDC_PLAYER_RATE1 + i, [this, i] { SetRate(kPlaybackRates[i]); });
    }
    on(IDC_PLAYER_LOAD, [this] { OnLoad(); });
    on(IDC_PLAYER_KEEP, [this] { OnKeep(); });
    on(IDC_PLAYER_DELETE_ALL, [this] { OnDeleteAll(); });
    on(IDC_PLAYER_SEARCH, [this] { OnSearch(); });
    on(IDC_PLAYER_FROM_CALENDAR, [this] { OnPickFromDate(); });
    on(IDC_PLAYER_TO_CALENDAR, [this] { OnPickToDate(); });
    // While actionTriggered is being emitted, sliderPosition() already holds the new position, but
    // value() does not yet. The timer's own setValue calls emit no action, so they never seek.
    // Only page steps and drags seek; single steps do not.
    connect(m_slider, &QSlider::actionTriggered, this, [this](int action) {
        if (action == QAbstractSlider::SliderPageStepAdd ||
            action == QAbstractSlider::SliderPageStepSub || action == QAbstractSlider::SliderMove) {
            OnHScroll(m_slider->sliderPosition());
        }
    });
    // activated is emitted only for the user's choices, not for setCurrentIndex.
    connect(static_cast<QComboBox*>(Control(IDC_PLAYER_ROOT)), &QComboBox::activated, this,
            [this](int index) { OnSelRoot(index); });
    connect(static_cast<QComboBox*>(Control(IDC_PLAYER_KIND)), &QComboBox::activated, this,
            [this](int index) { OnSelKind(index); });
    // currentChanged is also emitted for changes made in code and gives -1 when the bar is empty.
    // Both -1 and the tab already in m_tab are ignored.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) {
        if (tab >= 0 && tab != m_tab) {
            OnTabChange(tab);
        }
    });
    connect(m_list, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { OnClickList(index); });
    // Re-sorting, inserting or removing rows can move the current row, so each of these calls
    // FollowCurrentRow.
    QAbstractItemModel* rows = m_model;
    connect(rows, &QAbstractItemModel::layoutChanged, this, [this] { FollowCurrentRow(); });
    connect(rows, &QAbstractItemModel::rowsInserted, this, [this] { FollowCurrentRow(); });
    connect(rows, &QAbstractItemModel::rowsRemoved, this, [this] { FollowCurrentRow(); });
    // Qt reports this position in viewport coordinates, so it is mapped from the viewport.
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this](QPoint at) { OnListMenu(m_list->viewport()->mapToGlobal(at)); });
    connect(m_view, &CPlaybackView::contextMenuAsked, this,
            [this](QPoint at) { ShowPictureMenu(at); });
    connect(m_view, &CPlaybackView::escapePressed, this, [this] { LeaveFullScreen(); });
}

// NoUpdate moves the current index without touching the selection, and select then adds the whole
// row; rows selected earlier stay selected. A row of -1 or past the end does nothing.
void CPlayerDlg::EnableControls() {
    if (m_currentRow >= 0 && m_currentRow < m_model->rowCount()) {
        const QModelIndex current = m_model->index(m_currentRow, 0);
        m_list->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        m_list->selectionModel()->select(current,
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// Escape never reaches the base handler and only leaves full screen. Return, Enter and Space are
// swallowed, so they do nothing in this window.
void CPlayerDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            if (m_fullScreen) {
                LeaveFullScreen();
            }
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            return;
        case Qt::Key_Delete:
            OnKeyDelete();
            return;
        default:
            CSkinDialog::keyPressEvent(event);
    }
}

// Up and Down move from m_currentRow rather than the view's own cursor. From row 0, Up gives -1
// and is ignored; with no current row (-1), Down opens row 0. The key is consumed even when
// nothing happens.
bool CPlayerDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Up) {
            const int row = m_currentRow + (key == Qt::Key_Down ? 1 : -1);
            if (row >= 0 && row < m_model->rowCount()) {
                m_list->clearSelection();
                OpenRowAfterClick(row);
            }
            return true;
        }
        if (key == Qt::Key_Delete) {
            OnKeyDelete();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            return true;
        }
    }
    return CSkinDialog::eventFilter(watched, event);
}

// closeEvent calls this, and m_closed makes later calls return at once. The delete worker's posted
// result also checks m_closed, so it does nothing after close.
void CPlayerDlg::OnClose() {
    if (m_closed) {
        return;
    }
    m_closed = true;
    // A walk or a deletion still running is stopped and waited for before the window goes.
    m_search.Cancel();
    // The search generation moves on, so anything tied to the earlier search no longer matches.
    ++m_searchGeneration;
    m_deleteRunning = false;
    m_deleteWorker.Stop();
    if (m_fullScreen) {
        LeaveFullScreen();
    }
    m_graph.Release();
    m_timers->KillAll();
    m_frameBuffer.clear();
    if (m_busy) {
        m_busy->OnClose();
    }
}

void CPlayerDlg::closeEvent(QCloseEvent* event) {
    OnClose();
    CSkinDialog::closeEvent(event);
}

// The busy dialog's stop message halts the search directly. For a deletion it only clears the flag
// that the worker checks between files.
void CPlayerDlg::OnBusyStop(int message) {
    if (message == WM_STOP_FILE_SEARCH) {
        m_search.Stop();
    } else if (message == WM_STOP_FILE_DELETE) {
        m_deleteRunning = false;
    }
}

void CPlayerDlg::OnTimer(int id) {
    switch (id) {
        case IDT_PLAYBACK:
            // Testing m_totalFrames > 0 avoids dividing by zero.
            if (m_state == PlaybackState::Playing && m_totalFrames > 0) {
                const int current = m_graph.CurrentFrame();
                ShowFrameCounter(current);
                // Frame 150 of 600 puts the slider at 150 * 1000 / 600 = 250.
                m_slider->setValue(int(current * 1000.0 / m_totalFrames));
            }
            break;
        case IDT_PLAYBACK_PICTURE:
            if (m_state == PlaybackState::Playing) {
                const CPlaybackGraph::TickResult result = m_graph.Tick();
                ShowPicture(false);
                if (result == CPlaybackGraph::TickResult::End) {
                    // The end of the file, at whatever rate: back to its start, paused.
                    StopPlaybackTimers();
                    m_state = PlaybackState::Paused;
                    OnStop();
                }
            }
            break;
        case IDT_BUSY_SHOW:
            m_timers->Kill(IDT_BUSY_SHOW);
            ShowBusyDialog(m_busy, this, m_search.Running(),
                           platform::Strings::Get(IDS_RECORDINGS_LOADING),
                           platform::Strings::Get(IDS_SEARCH_CAPTION), kBusyFileSearch);
            break;
        // Killing the pending show timer first stops a late IDT_BUSY_SHOW from reopening the
        // dialog after it has been closed.
        case IDT_BUSY_CLOSE:
            m_timers->Kill(IDT_BUSY_SHOW);
            m_timers->Kill(IDT_BUSY_CLOSE);
            CloseBusyDialog(m_busy);
            break;
        default:
            break;
    }
}

}  // namespace dvr
