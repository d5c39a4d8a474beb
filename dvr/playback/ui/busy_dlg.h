// The "please wait" window of the player and the event-log viewer: a text, a moving bar (or
// how far the work has come, when the work knows it) and Stop, which tells the owner to stop
// the work in progress. Its owner shows it once the work has run a second and closes it when
// the work ends; the window frees itself when it closes.
#pragma once

#include <QDialog>
#include <QPointer>
#include <string>

class QLabel;
class QProgressBar;

namespace dvr {

// Receives the stop message of the progress dialog's mode.
class BusyOwner {
public:
    virtual ~BusyOwner() = default;
    virtual void OnBusyStop(int message) = 0;
};

// What the progress dialog stands for; each mode has its stop message.
enum BusyMode : int { kBusyNone = 0, kBusyLogSearch = 1, kBusyFileSearch = 2, kBusyDelete = 3 };

class CBusyDlg : public QDialog {
    Q_OBJECT
public:
    explicit CBusyDlg(BusyOwner* owner);

    void SetOwner(BusyOwner* owner) { m_owner = owner; }
    void SetText(const std::string& text) { m_text = text; }
    void SetCaption(const std::string& caption) { m_caption = caption; }
    void SetMode(int mode) { m_mode = mode; }
    int Mode() const { return m_mode; }

    // Builds the window and shows it on top, in the middle of the screen, without taking
    // the focus.
    void Create();
    // How far the work has come; a total of 0 shows the moving bar again.
    void SetProgress(int done, int total);

    // Stop: the owner gets the mode's message, the mode becomes 0 and the window closes.
    void OnStop();
    // The owner's close.
    void OnClose();

    QString Text() const;

private:
    BusyOwner* m_owner;
    std::string m_text;
    std::string m_caption;
    int m_mode = kBusyNone;
    QLabel* m_textLabel = nullptr;
    QProgressBar* m_animation = nullptr;
};

// The stop message of a mode, 0 for mode 0.
int BusyStopMessage(int mode);

// The owners' two timers: the work has run a second (the dialog shows, once, while the work
// still runs), and the work has ended (the dialog goes unless Stop already closed it).
void ShowBusyDialog(QPointer<CBusyDlg>& busy, BusyOwner* owner, bool workRunning,
                    const std::string& text, const std::string& caption, int mode);
void CloseBusyDialog(QPointer<CBusyDlg>& busy);

}  // namespace dvr
