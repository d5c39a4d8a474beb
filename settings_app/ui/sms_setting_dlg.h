// The message-alert dialog: the sender number, up to three receivers and the message text of
// the alerts the recorder sends on motion, and one test text or voice message. Closing stores
// nothing; only "Setting" stores, and it leaves the dialog open.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "settings_app/alert_test_sends.h"
#include "settings_app/settings_editor.h"
#include "settings_app/sms_numbers.h"
#include "settings_app/ui/trendlomark_environment.h"

class QComboBox;
class QLineEdit;

namespace trendlomark {

class CSmsSettingDlg : public QDialog {
    Q_OBJECT
public:
    CSmsSettingDlg(TrendlomarkEnvironment& environment, SettingsEditor& editor,
                   QWidget* parent = nullptr);
    ~CSmsSettingDlg() override;

    // Fills the numbers and the message; false when the registry key cannot be opened (the
    // program then ends).
    bool OnInitDialog();
    void OnSetting();
    void OnSmsTest();
    void OnVmsTest();

    QWidget* Control(int id) const;
    SmsNumbers TypedNumbers() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* Edit(int id) const;
    // Runs the checks common to both tests; true when the test may go on.
    bool Refused(TestSendCheck check);
    AlertTestSender* Sender();
    // Runs one send on a worker thread and waits for it with the window painting.
    bool SendAside(const std::function<bool(AlertTestSender&)>& send);

    TrendlomarkEnvironment& m_env;
    SettingsEditor& m_editor;
    QComboBox* m_message = nullptr;
    std::unique_ptr<AlertTestSender> m_sender;
};

// The keys a number edit takes: Backspace, Delete, the digits (also from the keypad) and Num
// Lock. Everything else typed there, Tab and the arrows included, is dropped.
bool IsNumberEditKey(int key);

}  // namespace trendlomark
