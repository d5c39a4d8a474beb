/*
 * Builds the Time page, where each combo maps its index to a value in the shared edit copies. Hour
 * index 0 means no exit and index h means hour h-1; minute index 0 means none and index m means
 * (m-1)*5 minutes. The file length index is the number of hours minus one, and the rotation index
 * is seconds/5 minus one. The hour and minute handlers keep the two choices together, either both
 * set or both none. The file-length change is refused while any channel is busy, and the rotation
 * change is refused while rotation is running; both show the stored value again.
 */
#include "dvr/admin/ui/time_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

#include "dvr/admin/ui/page_support.h"
#include "dvr/core/control_ids.h"
#include "dvr/core/settings_store.h"
#include "dvr/core/string_ids.h"
#include "dvr/shell/colour_label.h"
#include "dvr/shell/main_dialog.h"
#include "platform/message_box.h"
#include "platform/strings.h"

namespace dvr {

namespace {

constexpr unsigned kNoteColour = 0x3205B6;  // RGB(182, 5, 50)
constexpr int kHours = 24;
constexpr int kMinuteStep = 5;
constexpr int kMinuteChoices = 12;    // 0 .. 55
constexpr int kRotationChoices = 12;  // 5 .. 60 seconds

// "  5" but "10", as the lists have always shown them.
QString Padded(int number) {
    return (number < 10 ? QStringLiteral("  ") : QString()) + QString::number(number);
}

QComboBox* DropList(int id) {
    auto* combo = Named(new QComboBox, id);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return combo;
}

}  // namespace

CMyPropertyPage2::CMyPropertyPage2(CDvrMainDlg& main, AdminEdits& edits, QWidget* parent)
    : QWidget(parent), m_main(main), m_edits(edits) {
    setObjectName(QString::number(IDD_TIME_PAGE));
    BuildControls();
    OnInitDialog();
}

QWidget* CMyPropertyPage2::Control(int id) const {
    return FindControl(this, id);
}

void CMyPropertyPage2::BuildControls() {
    const QString hr = Text(IDS_DLG_TIME_HR);
    const QString min = Text(IDS_DLG_TIME_MIN);
    m_hour = DropList(IDC_TIME_EXIT_HOUR);
    // The leading "none" item shifts every hour by one: hour 0 sits at index 1.
    m_hour->addItem(Text(IDS_DLG_TIME_NULL));
    for (int h = 0; h < kHours; ++h) {
        m_hour->addItem(QString::number(h) + hr);
    }
    m_minute = DropList(IDC_TIME_EXIT_MINUTE);
    m_minute->addItem(Text(IDS_DLG_TIME_NULL));
    for (int i = 0; i < kMinuteChoices; ++i) {
        // Items at indices 1..12 read 0, 5, and so on up to 55 minutes.
        m_minute->addItem(Padded(i * kMinuteStep) + min);
    }
    m_fileLength = DropList(IDC_TIME_FILE_LENGTH);
    // A length in hours, not an hour of the day: "12시간", not "12시".
    const QString hours = Text(IDS_DLG_TIME_HOURS);
    // Item h-1 is a length of h hours, from 1 to kMaxFileHours.
    for (int h = 1; h <= kMaxFileHours; ++h) {
        m_fileLength->addItem(QString::number(h) + hours);
    }
    m_rotation = DropList(IDC_TIME_ROTATION);
    const QString sec = Text(IDS_DLG_TIME_SEC);
    // Items 0..10 read 5..55 seconds and item 11 is the one-minute text, so index i always means
    // (i+1)*5 seconds.
    for (int i = 1; i < kRotationChoices; ++i) {
        m_rotation->addItem(Padded(i * kMinuteStep) + sec);
    }
    m_rotation->addItem(Text(IDS_DLG_TIME_ONE_MINUTE));

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(Text(IDS_DLG_TIME_EXIT)), 0, 0);
    auto* exit = new QHBoxLayout;
    exit->addWidget(m_hour);
    exit->addWidget(m_minute);
    exit->addStretch();
    grid->addLayout(exit, 0, 1);
    grid->addWidget(new QLabel(Text(IDS_DLG_TIME_FILE_LENGTH)), 1, 0);
    grid->addWidget(m_fileLength, 1, 1, Qt::AlignLeft);
    grid->addWidget(NoteLabel(IDS_DLG_TIME_LENGTH_NOTE, kNoteColour, IDC_TIME_LENGTH_NOTE), 2, 1);
    grid->addWidget(new QLabel(Text(IDS_DLG_TIME_ROTATION)), 3, 0);
    grid->addWidget(m_rotation, 3, 1, Qt::AlignLeft);
    grid->addWidget(NoteLabel(IDS_DLG_TIME_ROTATION_NOTE, kNoteColour, IDC_TIME_ROTATION_NOTE), 4,
                    1);
    grid->setVerticalSpacing(12);
    layout->addLayout(grid);
    layout->addStretch();

    connect(m_hour, &QComboBox::activated, this, &CMyPropertyPage2::OnExitHour);
    connect(m_minute, &QComboBox::activated, this, &CMyPropertyPage2::OnExitMinute);
    connect(m_fileLength, &QComboBox::activated, this, &CMyPropertyPage2::OnFileLength);
    connect(m_rotation, &QComboBox::activated, this, &CMyPropertyPage2::OnRotation);
}

void CMyPropertyPage2::OnInitDialog() {
    // Both values must be set for a time to show. For example, exitHour 22 and exitMinute 37
    // select indices 23 and 37/5+1 = 8, which shows 35. The clamps keep stray values on the list.
    if (m_edits.exitHour != kNoExitTime && m_edits.exitMinute != kNoExitTime) {
        m_hour->setCurrentIndex(std::clamp(m_edits.exitHour, 0, kHours - 1) + 1);
        m_minute->setCurrentIndex(
            std::clamp(m_edits.exitMinute / kMinuteStep, 0, kMinuteChoices - 1) + 1);
    } else {
        m_hour->setCurrentIndex(0);
        m_minute->setCurrentIndex(0);
        // The minute list is disabled until an hour is chosen.
        m_minute->setEnabled(false);
    }
    ShowRotation();
    ShowFileLength();
}

void CMyPropertyPage2::ShowFileLength() {
    // Assumes fileHours lies in 1..kMaxFileHours; 12 hours selects index 11.
    m_fileLength->setCurrentIndex(m_edits.fileHours - 1);
}

void CMyPropertyPage2::ShowRotation() {
    // A value of 20 seconds gives index 3 and 60 gives index 11 (one minute). A value of 3 gives
    // -1, which is clamped to 0.
    m_rotation->setCurrentIndex(
        std::clamp(m_edits.rotationSeconds / kMinuteStep - 1, 0, kRotationChoices - 1));
}

void CMyPropertyPage2::OnExitHour(int h) {
    // Index 0 clears the exit hour and index 8 sets hour 7.
    m_edits.exitHour = h == 0 ? kNoExitTime : h - 1;
    if (h == 0) {
        // Choosing no hour also clears the minute, through the same path as a user's choice, which
        // disables the minute list.
        m_minute->setCurrentIndex(0);
        OnExitMinute(0);
        return;
    }
    // Choosing an hour with no minute picks minute 0 (index 1), so a set hour never stays without
    // a minute.
    m_minute->setEnabled(true);
    if (m_minute->currentIndex() == 0) {
        // An hour always comes with a minute.
        m_minute->setCurrentIndex(1);
        OnExitMinute(1);
    }
}

void CMyPropertyPage2::OnExitMinute(int m) {
    // Index 8 stores 35 minutes and index 0 stores none.
    m_edits.exitMinute = m == 0 ? kNoExitTime : (m - 1) * kMinuteStep;
    if (m_edits.exitMinute == kNoExitTime) {
        // A cleared minute clears the hour as well, so both read none.
        m_hour->setCurrentIndex(0);
        m_edits.exitHour = kNoExitTime;
        m_minute->setEnabled(false);
    }
}

void CMyPropertyPage2::OnFileLength(int index) {
    // A refused change shows the stored length again before the notice.
    if (AnyChannelBusy(m_main)) {
        ShowFileLength();
        // The English table has no text of its own for this refusal; the player's has the same
        // meaning.
        const int text = platform::Strings::Get(IDS_STORAGE_IN_USE).empty()
                             ? static_cast<int>(IDS_STORAGE_IN_USE_TEXT)
                             : static_cast<int>(IDS_STORAGE_IN_USE);
        Inform(this, text, IDS_STATUS);
        return;
    }
    // Index 0 stores a length of 1 hour.
    m_edits.fileHours = index + 1;
}

void CMyPropertyPage2::OnRotation(int index) {
    // While rotation is on, the interval cannot change, and the combo shows the stored interval
    // again.
    if (m_main.m_screen.rotationOn) {
        ShowRotation();
        Inform(this, IDS_ROTATION_ON, IDS_ROTATION_INTERVALS);
        return;
    }
    // Index 11 stores 60 seconds.
    m_edits.rotationSeconds = (index + 1) * kMinuteStep;
}

}  // namespace dvr
