// The form's lifetime, its pages, the channel picture and the area tracker.
#include "settings_app/ui/trendlomark_view.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTabBar>

#include "dvr/shell/colour_label.h"
#include "dvr/video/bitmap_file_writer.h"
#include "platform/message_box.h"
#include "platform/strings.h"
#include "platform/timer_host.h"
#include "settings_app/common_page_lists.h"
#include "settings_app/control_ids.h"
#include "settings_app/snapshot_loader.h"
#include "settings_app/string_ids.h"
#include "settings_app/ui/form_layout.h"
#include "settings_app/ui/trendlomark_doc.h"

namespace trendlomark {

namespace {
QString Text(int id) {
    return QString::fromStdString(platform::Strings::Get(id));
}

constexpr unsigned kSmsLabelColour = 0x000096;  // RGB(150, 0, 0) as a COLORREF
}  // namespace

// Builds every form control, takes the tab bar from them, fills the three fixed lists and wires
// the handlers. The tabs and the alarm sound list are filled later, by OnInitialUpdate.
CTrendlomarkView::CTrendlomarkView(TrendlomarkEnvironment& environment, SettingsEditor& editor,
                                   CTrendlomarkDoc& document, QWidget* parent)
    : QWidget(parent), m_env(environment), m_editor(editor), m_doc(document) {
    setObjectName("CTrendlomarkView");
    resize(kFormWidth, kFormHeight);
    m_controls = BuildFormControls(this);
    m_tab = qobject_cast<QTabBar*>(Control(IDC_TAB));
    // Timers started by the view report here by number. The destructor kills them all, so none
    // fires into a view being torn down.
    m_timers = new platform::TimerHost([this](int id) { OnTimer(id); }, this);

    for (int i = 0; i < kRepeatEntries; ++i) {
        Combo(IDC_REPEAT)->addItem(QString::fromStdString(RepeatEntryText(i)));
    }
    // The entry index is minutes minus one: index 0 reads 1 and index 4 reads 5.
    for (int minutes = 1; minutes <= kIntervalEntries; ++minutes) {
        Combo(IDC_SMS_INTERVAL)->addItem(QString::number(minutes));
    }
    for (int i = 0; i < kAlertDelayEntries; ++i) {
        Combo(IDC_ALERT_DELAY)->addItem(QString::fromStdString(AlertDelayEntryText(i)));
    }
    // Saving the area stays off until a drag on the picture ends.
    Enable(IDC_SAVE_AREA, false);
    ConnectControls();
}

CTrendlomarkView::~CTrendlomarkView() {
    m_timers->KillAll();
}

// An unknown number gives nullptr, and so do Button and Combo for a control of another kind.
// SetChecked, Checked and Enable use the result unchecked, so their id must be a form control of
// the right kind.
QWidget* CTrendlomarkView::Control(int id) const {
    const auto found = m_controls.find(id);
    return found == m_controls.end() ? nullptr : found->second;
}

QAbstractButton* CTrendlomarkView::Button(int id) const {
    return qobject_cast<QAbstractButton*>(Control(id));
}

QComboBox* CTrendlomarkView::Combo(int id) const {
    return qobject_cast<QComboBox*>(Control(id));
}

void CTrendlomarkView::SetChecked(int id, bool on) {
    Button(id)->setChecked(on);
}

bool CTrendlomarkView::Checked(int id) const {
    return Button(id)->isChecked();
}

void CTrendlomarkView::Enable(int id, bool on) {
    Control(id)->setEnabled(on);
}

void CTrendlomarkView::SetRadios(int checkedId) {
    // The sensitivity radios have consecutive numbers from IDC_VERY_HIGH to IDC_VERY_LOW. An id
    // outside that range unchecks them all.
    for (int id = IDC_VERY_HIGH; id <= IDC_VERY_LOW; ++id) {
        SetChecked(id, id == checkedId);
    }
}

void CTrendlomarkView::EnableRadios(bool on) {
    for (int id = IDC_VERY_HIGH; id <= IDC_VERY_LOW; ++id) {
        Enable(id, on);
    }
}

void CTrendlomarkView::ConnectControls() {
    connect(m_tab, &QTabBar::currentChanged, this, [this](int tab) { OnTabChange(tab); });
    // This is a generic lambda: each handler type is taken as it is and connected to the button's
    // clicked signal.
    auto clicked = [this](int id, auto handler) {
        connect(Button(id), &QAbstractButton::clicked, this, handler);
    };
    clicked(IDC_SAVE_AREA, [this] { OnSaveArea(); });
    clicked(IDC_RESET_AREA, [this] { OnResetArea(); });
    clicked(IDC_SPECIFY_AREA, [this] { OnSpecifyArea(); });
    clicked(IDC_ALARM_ON, [this] { OnAlarmOn(); });
    clicked(IDC_SHOW_AREA, [this] { OnShowArea(); });
    clicked(IDC_SMS_ON, [this] { OnSmsOn(); });
    clicked(IDC_VMS_ON, [this] { OnVmsOn(); });
    clicked(IDC_AUTO_SETTING, [this] { OnAutoSetting(); });
    for (int id = IDC_VERY_HIGH; id <= IDC_VERY_LOW; ++id) {
        // The level follows the radio's place in the range: IDC_VERY_HIGH is level 0 and the next
        // radio is level 1.
        const auto level = static_cast<Sensitivity>(id - IDC_VERY_HIGH);
        clicked(id, [this, level] { OnSensitivity(level); });
    }
    clicked(IDC_LOAD_ALARM, [this] { OnLoadAlarm(); });
    clicked(IDC_LISTEN, [this] { OnListen(); });
    clicked(IDC_ALERT_INCLUDED, [this] { OnAlertIncluded(); });
    clicked(IDC_ALL_ALARM_ON, [this] { OnAllAlarmOn(); });
    clicked(IDC_ALL_SMS_ON, [this] { OnAllSmsOn(); });
    clicked(IDC_ALL_VMS_ON, [this] { OnAllVmsOn(); });
    clicked(IDC_SMS_SETTING, [this] { OnSmsSetting(); });
    clicked(IDC_OK, [this] { OnOK(); });
    clicked(IDC_CANCEL, [this] { OnCancel(); });
    // Only the user's choices write: activated is not sent for changes the form makes itself.
    connect(Combo(IDC_ALARM_FILE), &QComboBox::activated, this,
            [this](int index) { OnAlarmFileSelected(index); });
    connect(Combo(IDC_REPEAT), &QComboBox::activated, this, [this](int index) { OnRepeat(index); });
    connect(Combo(IDC_SMS_INTERVAL), &QComboBox::activated, this,
            [this](int index) { OnInterval(index); });
    connect(Combo(IDC_ALERT_DELAY), &QComboBox::activated, this,
            [this](int index) { OnAlertDelay(index); });
}

void CTrendlomarkView::OnInitialUpdate() {
    // Tab signals are blocked so that removing and adding tabs does not run OnTabChange on a
    // half-built bar.
    const QSignalBlocker blocker(m_tab);
    while (m_tab->count() > 0) {
        m_tab->removeTab(0);
    }
    // Tab 0 is the common page and tab n is channel n, and OnTabChange relies on this.
    m_tab->addTab(Text(IDS_TAB_COMMON));
    const ChannelMotionTable& table = m_editor.Table();
    for (int ch = 1; ch <= kChannels; ++ch) {
        // A channel without a live camera keeps its place but has no caption.
        m_tab->addTab(table.CameraOn(ch) ? Text(IDS_TAB_CH1 + ch - 1) : QString());
    }
    m_tab->setCurrentIndex(0);

    QComboBox* sounds = Combo(IDC_ALARM_FILE);
    sounds->clear();
    for (const std::string& name : ListAlarmSounds(m_env.programFolder + "sound/")) {
        sounds->addItem(QString::fromStdString(name));
    }
    // No entry is selected here; ShowCommonPage puts the stored file's name into the edit text
    // instead.
    sounds->setCurrentIndex(-1);
    m_currentTab = 0;
    ShowCommonPage();
    UpdateSmsLabel();
    SetChecked(IDC_ALL_ALARM_ON, table.AllEqualOne(table.sound));
    SetChecked(IDC_ALL_SMS_ON, table.AllEqualOne(table.sms));
    SetChecked(IDC_ALL_VMS_ON, table.AllEqualOne(table.vms));
}

void CTrendlomarkView::UpdateSmsLabel() {
    auto* label = qobject_cast<dvr::CColorLabel*>(Control(IDC_SMS_CONFIGURED));
    label->setText(Text(IsSmsConfigured() ? IDS_YES : IDS_NO));
    label->SetTextColor(kSmsLabelColour);
}

void CTrendlomarkView::ShowPage(bool channelPage) {
    // Controls on both pages are left alone. Channel-page controls show only when channelPage is
    // true, and common-page ones only when it is false. The repaint is needed because paintEvent
    // draws the picture only on a channel page.
    for (const auto& [id, control] : FormControls()) {
        if (control.page != FormPage::Both) {
            Control(id)->setVisible((control.page == FormPage::Channel) == channelPage);
        }
    }
    update();
}

void CTrendlomarkView::ShowCommonPage() {
    ShowPage(false);
    // The values are read from the settings file each time the page is shown, so anything written
    // meanwhile appears.
    const CommonPageValues values = ReadCommonPage(m_editor.Writer().File());
    // An empty stored path leaves the last alarm path and the edit text as they were.
    if (!values.alarmPath.empty()) {
        m_alarmPath = values.alarmPath;
        Combo(IDC_ALARM_FILE)->setEditText(QString::fromStdString(FileNameOf(m_alarmPath)));
    }
    Combo(IDC_REPEAT)->setCurrentIndex(values.repeatEntry);
    Combo(IDC_SMS_INTERVAL)->setCurrentIndex(values.intervalEntry);
    Combo(IDC_ALERT_DELAY)->setCurrentIndex(values.alertDelayEntry);
    // The include switch is usable only when a delay other than the first entry is chosen.
    Enable(IDC_ALERT_INCLUDED, values.alertDelayEntry != 0);
    SetChecked(IDC_ALERT_INCLUDED, values.alertIncluded);
}

void CTrendlomarkView::ShowChannelPage() {
    ShowPage(true);
}

void CTrendlomarkView::OnTabChange(int tab) {
    const ChannelMotionTable& table = m_editor.Table();
    if (tab == 0) {
        ShowCommonPage();
        // The all-channel switches stay on only while every channel still has the option on.
        if (Checked(IDC_ALL_SMS_ON)) {
            SetChecked(IDC_ALL_SMS_ON, table.AllEqualOne(table.sms));
        }
        if (Checked(IDC_ALL_VMS_ON)) {
            SetChecked(IDC_ALL_VMS_ON, table.AllEqualOne(table.vms));
        }
        m_currentTab = 0;
        return;
    }
    // Indexes past the channel tabs are ignored.
    if (tab < 1 || tab > kChannels) {
        return;
    }
    // This is done before the camera check, so even a refused tab turns saving off.
    Enable(IDC_SAVE_AREA, false);
    if (!table.CameraOn(tab)) {
        // No live picture to draw on: the tab goes back without a word.
        const QSignalBlocker blocker(m_tab);
        // m_currentTab still holds the tab shown before, so the bar goes back to it. The blocker
        // keeps this from calling OnTabChange again.
        m_tab->setCurrentIndex(m_currentTab);
        return;
    }
    const int i = tab - 1;
    m_currentTab = tab;
    ShowChannelPage();
    LoadAndDrawSnapshot(tab);
    qobject_cast<QLabel*>(Control(IDC_CHANNEL_LABEL))->setText(Text(IDS_TAB_CH1 + i));
    m_currentChannel = tab;

    // The table arrays are zero-based, so channel 3 reads index 2.
    m_area = {table.topX[i], table.topY[i], table.bottomX[i], table.bottomY[i]};
    SetChecked(IDC_SHOW_AREA, table.motionTracker[i] == 1);
    Enable(IDC_SHOW_AREA, table.HasStoredArea(tab));
    SetChecked(IDC_ALARM_ON, table.sound[i] == 1);
    // The message switches show the stored state and can be used only once there are numbers
    // to send to.
    const bool numbersSet = IsSmsConfigured();
    Enable(IDC_SMS_ON, numbersSet);
    Enable(IDC_VMS_ON, numbersSet);
    SetChecked(IDC_SMS_ON, table.sms[i] == 1);
    SetChecked(IDC_VMS_ON, table.vms[i] == 1);
    // Automatic sensitivity disables and clears the radios; manual sensitivity sets them from the
    // stored threshold pair.
    if (table.motionAuto[i] == 1) {
        SetChecked(IDC_AUTO_SETTING, true);
        EnableRadios(false);
        SetRadios(0);
    } else {
        SetChecked(IDC_AUTO_SETTING, false);
        EnableRadios(true);
        // Thresholds of no radio's pair (written by hand) leave the radios as they are.
        Sensitivity level;
        if (SensitivityOf(table.threshold1[i], table.threshold2[i], level)) {
            SetRadios(IDC_VERY_HIGH + static_cast<int>(level));
        }
    }
    // The tracker goes onto the stored area (or the default rectangle) as the page opens.
    m_doc.Tracker().PlaceOnStoredArea(m_area);
    // If the tracker has no drawable rectangle, m_area keeps the table's values.
    TakeTrackerArea();
    update();
}

bool CTrendlomarkView::LoadAndDrawSnapshot(int channel) {
    const std::string name = dvr::SnapshotFileName(channel);
    auto pixels = LoadSnapshot(m_env.programFolder + name);
    // When the picture is missing or unreadable, the old one is cleared before the message shows,
    // and the page stays open without it.
    if (!pixels) {
        m_snapshot = QImage();
        update();
        platform::ShowMessageBox(this, platform::Strings::Get(IDS_BMP_ERROR),
                                 platform::Strings::Get(IDS_ERROR), platform::MB_OK,
                                 platform::MB_ICONNONE);
        return false;
    }
    const ChannelMotionTable& table = m_editor.Table();
    const int i = channel - 1;
    // The stored area from the table is painted into the pixels. So the picture shows what is
    // saved, while the tracker shows what is being edited.
    PaintStoredArea(*pixels, {table.topX[i], table.topY[i], table.bottomX[i], table.bottomY[i]});
    // Bottom-up BGR rows: wrap them, then turn the picture upright (the copy owns its pixels).
    const QImage bottomUp(pixels->data(), kSnapshotWidth, kSnapshotHeight, kSnapshotRowBytes,
                          QImage::Format_BGR888);
    m_snapshot = bottomUp.mirrored(false, true);
    m_snapshotName = name;
    update();
    return true;
}

void CTrendlomarkView::TakeTrackerArea() {
    if (const auto drawable = m_doc.Tracker().Drawable()) {
        m_area = ToPicture(*drawable);
    }
}

void CTrendlomarkView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect picture(kPictureLeft, kPictureTop, kSnapshotWidth, kSnapshotHeight);
    // The page frame under the tab, then the picture well.
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(QRect(10, 34, 650, 328));
    // This is a one-pixel border around the picture, drawn on every page.
    painter.fillRect(picture.adjusted(-1, -1, 1, 1), palette().color(QPalette::Dark));
    if (!OnChannelPage()) {
        return;
    }
    if (!m_snapshot.isNull()) {
        painter.drawImage(picture, m_snapshot);
    }
    const auto drawable = m_doc.Tracker().Drawable();
    if (!drawable) {
        return;  // a rectangle that touches the picture's edge is not shown
    }
    // FormRect edges are exclusive, while QRect's corner points are inclusive. For example, left
    // 10 and right 20 give a QRect 10 pixels wide, from 10 to 19.
    const QRect r(QPoint(drawable->left, drawable->top),
                  QPoint(drawable->right - 1, drawable->bottom - 1));
    const int h = kTrackerHandleSize;
    // The hatched band around the rectangle, the rectangle, and the handles outside it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(Qt::black, Qt::BDiagPattern));
    QPainterPath band;
    // With the path's default odd-even fill, the inner rectangle cuts a hole. So only a ring h/2
    // pixels wide on each side is hatched.
    band.addRect(r.adjusted(-h / 2, -h / 2, h / 2, h / 2));
    band.addRect(r);
    painter.drawPath(band);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawRect(r);
    for (auto hit :
         {AreaTracker::Hit::TopLeft, AreaTracker::Hit::Top, AreaTracker::Hit::TopRight,
          AreaTracker::Hit::Right, AreaTracker::Hit::BottomRight, AreaTracker::Hit::Bottom,
          AreaTracker::Hit::BottomLeft, AreaTracker::Hit::Left}) {
        const FormRect handle = m_doc.Tracker().HandleRect(hit);
        painter.fillRect(
            QRect(QPoint(handle.left, handle.top), QPoint(handle.right - 1, handle.bottom - 1)),
            Qt::black);
    }
}

void CTrendlomarkView::mousePressEvent(QMouseEvent* event) {
    if (!OnChannelPage()) {
        return;
    }
    const QPoint at = event->position().toPoint();
    // A right click anywhere on the channel page reloads the picture, painting the stored area
    // onto a fresh copy.
    if (event->button() == Qt::RightButton) {
        LoadAndDrawSnapshot(m_currentChannel);
        return;
    }
    // Only a left press on the picture starts tracking; presses elsewhere leave the tracker as it
    // is.
    if (event->button() != Qt::LeftButton || !OnPicture(at.x(), at.y())) {
        return;
    }
    m_doc.Tracker().Press(at.x(), at.y());
    m_tracking = true;
    update();
}

void CTrendlomarkView::mouseMoveEvent(QMouseEvent* event) {
    // Moves count only during a drag that began with a left press on the picture.
    if (!m_tracking) {
        return;
    }
    const QPoint at = event->position().toPoint();
    m_doc.Tracker().Drag(at.x(), at.y());
    update();
}

void CTrendlomarkView::mouseReleaseEvent(QMouseEvent* event) {
    // Only the left button's release ends a drag; releasing any other button leaves the drag
    // running.
    if (!m_tracking || event->button() != Qt::LeftButton) {
        return;
    }
    m_tracking = false;
    m_doc.Tracker().Release();
    // The finished drag's rectangle goes into m_area through ToPicture, and only now can it be
    // saved.
    TakeTrackerArea();
    Enable(IDC_SAVE_AREA, true);
    update();
}

}  // namespace trendlomark
