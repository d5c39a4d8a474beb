// The player: finds recordings by date, hour range, channel and kind, lists them newest
// first, plays one at rates from a quarter to sixteen times normal, steps, pauses, captures
// the paused picture as a JPEG file, shows it over the whole screen and deletes recordings
// after the password. The search and the playback are core classes; this window wires them
// to its controls. Its methods live in player_dlg.cpp (window, keys, closing),
// player_transport.cpp (opening and playing a file) and player_list.cpp (search and list).
#pragma once

#include <QPointer>
#include <QRect>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dvr/core/main_dialog_state.h"
#include "dvr/playback/playback_graph.h"
#include "dvr/playback/playback_host.h"
#include "dvr/playback/recording_walk.h"
#include "dvr/playback/root_delete.h"
#include "dvr/playback/ui/busy_dlg.h"
#include "dvr/shell/skin_dialog.h"
#include "platform/bitmap_types.h"
#include "platform/worker.h"

class QAbstractButton;
class QComboBox;
class QMenu;
class QModelIndex;
class QSlider;
class QTabBar;
class QTableView;

namespace platform {
class TimerHost;
}

namespace dvr {

class CBackupDlg;
class CColorLabel;
class CPlaybackView;
class RecordingListModel;

constexpr const char* kPlayerCaption = "VEXO PLAYER";
constexpr int kPlayerWidth = 740;
constexpr int kPlayerHeight = 480;
constexpr QRect kPlayerPictureRect(10, 10, 360, 270);

// The questions the player asks through standard dialogs; tests answer them instead.
struct PlayerPrompts {
    // The path a still picture is saved to; empty when cancelled.
    std::function<std::string(QWidget* parent)> saveStillPath;
    // The file to open by Load; empty when cancelled.
    std::function<std::string(QWidget* parent)> openFilePath;
    // A date "YYYY-MM-DD" from the calendar pop-up (today's when none was picked).
    std::function<std::string(QWidget* parent, const std::string& today)> pickDate;
    // Runs the backup dialog (modal).
    std::function<void(CBackupDlg& dialog)> runBackup;
    // Which roots to empty (record, backup); nullopt when the choice was cancelled.
    std::function<std::optional<std::pair<bool, bool>>(QWidget* parent, const std::string& record,
                                                       const std::string& backup)>
        chooseRoots;
};
PlayerPrompts StandardPlayerPrompts();

class CPlayerDlg : public CSkinDialog, public BusyOwner {
    Q_OBJECT
public:
    explicit CPlayerDlg(PlaybackHost& host, QWidget* parent = nullptr,
                        PlayerPrompts prompts = StandardPlayerPrompts());
    ~CPlayerDlg() override;

    // --- window (player_dlg.cpp) ---
    void OnInitDialog();
    void ResetPlayback();
    void InitControls();
    void InitToolTips();
    QWidget* Control(int id) const;
    QTableView* List() const { return m_list; }
    const RecordingListModel& Model() const { return *m_model; }
    CPlaybackView* View() const { return m_view; }
    void EnableControls();
    void OnClose();
    void OnBusyStop(int message) override;
    void OnTimer(int id);
    platform::TimerHost& Timers() { return *m_timers; }

    // --- opening and playing (player_transport.cpp) ---
    bool LoadIntoGraph(const std::string& path);
    void OpenRecording(const std::string& path, const std::string& name);
    bool ShowRecordingInfo(int row);
    void OnPlay();
    void OnPause();
    void OnStop();
    void OnStepBack();
    void OnStepForward();
    // A slider move by page or by dragging the thumb.
    void OnHScroll(int sliderValue);
    void SetRate(double rate);
    void OnSaveJpeg();
    void OnLoad();
    void ToggleFullScreen();
    void LeaveFullScreen();
    std::unique_ptr<QMenu> BuildPictureMenu();
    void ShowPictureMenu(QPoint globalPosition);
    void OnMenuCommand(int id);
    void InitFrameHeaders(int width, int height);

    PlaybackState State() const { return m_state; }
    double Rate() const { return m_rate; }
    int TotalFrames() const { return m_totalFrames; }
    int StepCounter() const { return m_stepCounter; }
    bool FullScreen() const { return m_fullScreen; }
    CPlaybackGraph& Graph() { return m_graph; }
    const std::vector<uint8_t>& FrameBuffer() const { return m_frameBuffer; }
    const std::string& CurrentPath() const { return m_currentPath; }

    // --- search and list (player_list.cpp) ---
    void OnSearch();
    void OnPickFromDate();
    void OnPickToDate();
    void OnSelRoot(int index);
    void OnSelKind(int index);
    void OnTabChange(int tab);
    void OnClickList(const QModelIndex& index);
    void OnPrevFile();  // "<<"
    void OnNextFile();  // ">>"
    // Opens the recording next in time before (older) or after the open one.
    void OpenNeighbour(bool older);
    // Finds the open recording's row again after the rows moved.
    void FollowCurrentRow();
    void DeleteSelectedFile();
    void OnListMenu(QPoint globalPosition);
    void OnKeyDelete();

    // --- backup and deleting whole roots (player_archive.cpp) ---
    void OnKeep();
    void OnDeleteAll();
    bool DeleteRunning() const { return m_deleteRunning.load(); }
    // Deletions whose outcome has been told.
    int DeletionsFinished() const { return m_deletionsFinished; }

    int RowCount() const { return m_rowCount; }
    int CurrentRow() const { return m_currentRow; }
    bool SearchRunning() const { return m_search.Running(); }
    // Searches whose rows have all reached the list.
    int SearchesFinished() const { return m_searchesFinished; }
    const std::string& SearchRoot() const { return m_searchRoot; }
    CBusyDlg* BusyDialog() const { return m_busy; }
    // The row's recording as listed.
    RecordingRow RowAt(int row) const;
    // The rows chosen in the list, top to bottom.
    std::vector<int> SelectedRows() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void ConnectControls();
    template <typename T>
    T* Add(int id, QRect place);
    void SetLabel(int id, const std::string& text);
    void ShowFrameCounter(int current);
    // No file open: the name, the file's details and the frame count as at the start.
    void ShowNoFile();
    // The graph let go of its file: nothing of that file stays on show, as after a failed open.
    void UnloadFile();
    void ShowRateText();
    void ShowPicture(bool force);
    void StartPlaybackTimers();
    void StopPlaybackTimers();
    void ShowTotals();
    void StartSearch();
    void AddRows(RecordingBatch&& rows);
    void SearchFinished(int rows);
    void OpenRowAfterClick(int row);
    void RefuseUnrenderable();
    // The labels of a file just opened, and its first frame paused.
    void ShowOpenedFile(const std::string& name);
    // The file label: as much of the text as fits, the whole in its tip.
    void ShowFileName(const std::string& text);
    void FinishDelete(const std::vector<std::pair<std::string, RootDeleteOutcome>>& outcomes);
    std::string Today() const;

    PlaybackHost& m_host;
    PlayerPrompts m_prompts;
    CPlaybackGraph m_graph;
    platform::TimerHost* m_timers = nullptr;

    // Playback.
    PlaybackState m_state = PlaybackState::None;
    double m_rate = 1.0;
    int m_fps = 0;
    int m_totalFrames = 0;
    int m_stepCounter = 0;
    std::string m_currentPath;
    int m_currentRow = -1;
    std::vector<uint8_t> m_frameBuffer;
    platform::BITMAPINFOHEADER m_stillHeader{};
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    uint64_t m_shownSerial = 0;
    bool m_fullScreen = false;
    PerChannel<std::string> m_channelNames{};

    // Search.
    std::string m_searchRoot;
    std::string m_fromDate;
    std::string m_toDate;
    int m_tab = 0;
    RecordingKind m_kind = RecordingKind::All;
    int m_rootChoice = 0;
    int m_rowCount = 0;
    RecordingSearch m_search;
    uint64_t m_searchGeneration = 0;
    int m_searchesFinished = 0;
    std::string m_listedRoot;               // the root the rows on the list came from
    std::optional<uint32_t> m_currentItem;  // the open recording's item in the list
    QPointer<CBusyDlg> m_busy;
    platform::Worker m_deleteWorker;
    std::atomic<bool> m_deleteRunning{false};
    int m_deletionsFinished = 0;

    std::map<int, QWidget*> m_controls;
    CPlaybackView* m_view = nullptr;
    QTableView* m_list = nullptr;
    RecordingListModel* m_model = nullptr;
    QTabBar* m_tabs = nullptr;
    QSlider* m_slider = nullptr;
    bool m_closed = false;
};

}  // namespace dvr
