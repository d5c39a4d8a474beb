/*
 * Builds the date pop-up: a frameless, always-on-top dialog with a coloured title, a close button
 * and a month calendar. It is sized to at least its fixed minimum and grown to fit the calendar. A
 * click or activation on a day stores that day through DateText and accepts; the close button
 * accepts with no date. PickDateAtCursor runs it modally at the mouse position and falls back to
 * the caller's today.
 */
#include "dvr/playback/ui/calendar_dlg.h"

#include <QCalendarWidget>
#include <QCursor>
#include <algorithm>

#include "dvr/core/control_ids.h"
#include "dvr/core/string_ids.h"
#include "dvr/playback/recording_search.h"
#include "dvr/playback/ui/playback_skin.h"
#include "dvr/shell/colour_label.h"
#include "dvr/shell/hover_button.h"
#include "platform/strings.h"

namespace dvr {

namespace {
constexpr int kCalendarWidth = 205;
constexpr int kCalendarHeight = 190;
constexpr unsigned kTitleColour = 0x0A32B4;
}  // namespace

CCalendarDlg::CCalendarDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::number(IDD_CALENDAR));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_calendar = new QCalendarWidget(this);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Wide enough for the day names of the user's language.
    const int width = std::max(kCalendarWidth, m_calendar->sizeHint().width() + 4);
    // The extra 26 is the 24-pixel strip for the title and close button plus a 2-pixel bottom
    // margin. The calendar sits at y 24 and is height - 26 tall.
    const int height = std::max(kCalendarHeight, m_calendar->sizeHint().height() + 26);
    setFixedSize(width, height);
    auto* title =
        new CColorLabel(QString::fromStdString(platform::Strings::Get(IDS_DLG_CHOOSE_DATE)), this);
    title->setObjectName(QString::number(IDC_CALENDAR_TITLE));
    title->SetTextColor(kTitleColour);
    title->setGeometry(4, 2, width - 30, 20);
    auto* close = new CHoverButton(this);
    close->setObjectName(QString::number(IDC_CALENDAR_CLOSE));
    close->SetStrip(DrawButtonStrip(QSize(20, 20), ButtonGlyph::Close));
    close->move(width - 22, 2);
    connect(close, &QAbstractButton::clicked, this, [this] { accept(); });
    m_calendar->setObjectName(QString::number(IDC_CALENDAR));
    m_calendar->setGeometry(2, 24, width - 4, height - 26);
    connect(m_calendar, &QCalendarWidget::clicked, this, [this] { OnSelectDate(); });
    connect(m_calendar, &QCalendarWidget::activated, this, [this] { OnSelectDate(); });
}

// The position is only read here, so SetPosition must be called before exec() for it to take
// effect.
void CCalendarDlg::showEvent(QShowEvent* event) {
    move(m_position);
    QDialog::showEvent(event);
}

void CCalendarDlg::OnSelectDate() {
    const QDate date = m_calendar->selectedDate();
    // Picking stores the date and accepts at once, so a single click is enough. activated also
    // covers keyboard selection.
    m_picked = DateText(date.year(), date.month(), date.day());
    accept();
}

std::string PickDateAtCursor(QWidget* parent, const std::string& today) {
    CCalendarDlg calendar(parent);
    calendar.SetPosition(QCursor::pos());
    calendar.exec();
    // An empty PickedDate means the pop-up closed without a pick, for instance through the close
    // button, so the caller's today is returned instead.
    return calendar.PickedDate().empty() ? today : calendar.PickedDate();
}

}  // namespace dvr
