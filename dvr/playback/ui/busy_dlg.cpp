/*
 * Builds and drives the "please wait" window. ShowBusyDialog creates one only while the work still
 * runs and none exists yet. CloseBusyDialog closes it unless Stop has already set its mode to
 * none, and Stop turns the mode into the owner's stop message before closing. Because the window
 * deletes itself on close, the owners' QPointer becomes null once it is gone, so a later show
 * builds a fresh window.
 */
#include "dvr/playback/ui/busy_dlg.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include "dvr/core/control_ids.h"
#include "dvr/core/string_ids.h"
#include "platform/strings.h"

namespace dvr {

namespace {
constexpr int kBusyWidth = 340;
constexpr int kBusyHeight = 180;
}  // namespace

// kBusyNone and any mode not listed give 0.
int BusyStopMessage(int mode) {
    switch (mode) {
        case kBusyLogSearch:
            return WM_STOP_LOG_SEARCH;
        case kBusyFileSearch:
            return WM_STOP_FILE_SEARCH;
        case kBusyDelete:
            return WM_STOP_FILE_DELETE;
        default:
            return 0;
    }
}

void ShowBusyDialog(QPointer<CBusyDlg>& busy, BusyOwner* owner, bool workRunning,
                    const std::string& text, const std::string& caption, int mode) {
    // Nothing is shown if the work ended before the delay fired. Nothing is shown either while a
    // window still exists, because the QPointer is then non-null.
    if (!workRunning || busy) {
        return;
    }
    busy = new CBusyDlg(owner);
    busy->SetText(text);
    busy->SetCaption(caption);
    busy->SetMode(mode);
    busy->Create();
}

void CloseBusyDialog(QPointer<CBusyDlg>& busy) {
    // After Stop the mode is kBusyNone and close() has already been called, so the window is not
    // closed a second time here.
    if (busy && busy->Mode() != kBusyNone) {
        busy->OnClose();
    }
}

// It has no parent widget, so the window stands on its own. The owner is only the receiver of the
// stop message, and delete-on-close is what nulls the owners' QPointer.
CBusyDlg::CBusyDlg(BusyOwner* owner) : QDialog(nullptr), m_owner(owner) {
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint);
}

void CBusyDlg::Create() {
    setObjectName(QString::number(IDD_BUSY));
    setWindowTitle(QString::fromStdString(m_caption));
    setFixedSize(kBusyWidth, kBusyHeight);
    m_textLabel = new QLabel(QString::fromStdString(m_text), this);
    m_textLabel->setObjectName(QString::number(IDC_BUSY_TEXT));
    m_textLabel->setAlignment(Qt::AlignCenter);
    m_textLabel->setGeometry(20, 16, kBusyWidth - 40, 56);
    m_animation = new QProgressBar(this);
    m_animation->setObjectName(QString::number(IDC_BUSY_ANIMATION));
    m_animation->setGeometry(30, 84, kBusyWidth - 60, 20);
    m_animation->setRange(0, 0);  // moves without end until the work tells its progress
    m_animation->setTextVisible(false);
    auto* stop =
        new QPushButton(QString::fromStdString(platform::Strings::Get(IDS_DLG_STOP)), this);
    stop->setObjectName(QString::number(IDC_BUSY_STOP));
    stop->setGeometry((kBusyWidth - 90) / 2, 124, 90, 28);
    connect(stop, &QPushButton::clicked, this, [this] { OnStop(); });
    // Centred on the primary screen's available area: with 340x180 the top-left is the area's
    // centre minus (170, 90). Without a primary screen the position is left unchanged.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(kBusyWidth / 2, kBusyHeight / 2));
    }
    show();
}

// Before Create there is no bar, so the call is ignored. A total of 0 or less goes back to the
// endless animation. Otherwise, done 3 of total 12, for example, shows a quarter-filled bar with
// its percentage text.
void CBusyDlg::SetProgress(int done, int total) {
    if (m_animation == nullptr) {
        return;
    }
    if (total <= 0) {
        m_animation->setRange(0, 0);
        return;
    }
    m_animation->setRange(0, total);
    m_animation->setValue(done);
    m_animation->setTextVisible(true);
}

void CBusyDlg::OnStop() {
    // The mode is cleared before the owner is called. A second Stop, or a CloseBusyDialog reached
    // from the owner's handler, then does nothing more.
    if (m_mode == kBusyNone) {
        return;
    }
    const int message = BusyStopMessage(m_mode);
    m_mode = kBusyNone;
    if (m_owner != nullptr) {
        m_owner->OnBusyStop(message);
    }
    close();
}

void CBusyDlg::OnClose() {
    close();
}

QString CBusyDlg::Text() const {
    // Before Create there is no label, so the text set last is returned.
    return m_textLabel ? m_textLabel->text() : QString::fromStdString(m_text);
}

}  // namespace dvr
