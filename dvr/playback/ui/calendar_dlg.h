// The date pop-up of the player and the event-log viewer: a borderless month calendar that
// opens where the mouse is; picking a day closes it with that date as "YYYY-MM-DD", the close
// button closes it with no date (the opener then takes today).
#pragma once

#include <QDialog>
#include <QPoint>
#include <string>

class QCalendarWidget;

namespace dvr {

class CCalendarDlg : public QDialog {
    Q_OBJECT
public:
    explicit CCalendarDlg(QWidget* parent = nullptr);

    void SetPosition(QPoint topLeft) { m_position = topLeft; }
    // Empty until a day is picked.
    const std::string& PickedDate() const { return m_picked; }
    QCalendarWidget* Calendar() const { return m_calendar; }

    void OnSelectDate();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPoint m_position;
    std::string m_picked;
    QCalendarWidget* m_calendar = nullptr;
};

// Runs the pop-up at the mouse position; the picked date, or today's (from the clock's local
// date) when the pop-up was closed without one.
std::string PickDateAtCursor(QWidget* parent, const std::string& today);

}  // namespace dvr
