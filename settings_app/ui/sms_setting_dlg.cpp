/*
 * Builds and runs the message-alert dialog. The constructor lays out every control at fixed pixel
 * places and names each by its control number, so Control and Edit can find them with findChild.
 * OnInitDialog must run next; it fills the numbers from the registry and the message from the
 * settings file. Setting checks the typed numbers, then stores them in the registry and the
 * message through the editor. Each test checks the network, the account and the numbers, then
 * sends once on a worker thread, using a sender made on first use.
 */
#include "settings_app/ui/sms_setting_dlg.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <chrono>
#include <ctime>
#include <future>

#include "platform/message_box.h"
#include "platform/strings.h"
#include "settings_app/control_ids.h"
#include "settings_app/string_ids.h"

namespace trendlomark {

namespace {
// This list runs parallel to kNumberLabels: entry i is the edit for label i. The order is sender,
// receiver 1, 2, 3, and TypedNumbers and OnInitDialog use the same order.
constexpr int kNumberIds[] = {IDC_SENDER_NUMBER, IDC_RECEIVER1, IDC_RECEIVER2, IDC_RECEIVER3};
constexpr int kNumberLabels[] = {IDS_SMS_SENDER, IDS_SMS_RECEIVER1, IDS_SMS_RECEIVER2,
                                 IDS_SMS_RECEIVER3};

QString Text(int id) {
    return QString::fromStdString(platform::Strings::Get(id));
}

void Show(QWidget* owner, int textId, int captionId, int icon) {
    platform::ShowMessageBox(owner, platform::Strings::Get(textId),
                             platform::Strings::Get(captionId), platform::MB_OK, icon);
}

QLabel* Label(const QString& text, QWidget* parent, int x, int y, int w, int h) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setGeometry(x, y, w, h);
    return label;
}
}  // namespace

bool IsNumberEditKey(int key) {
    return key == Qt::Key_Backspace || key == Qt::Key_Delete || key == Qt::Key_NumLock ||
           (key >= Qt::Key_0 && key <= Qt::Key_9);
}

CSmsSettingDlg::CSmsSettingDlg(TrendlomarkEnvironment& environment, SettingsEditor& editor,
                               QWidget* parent)
    : QDialog(parent), m_env(environment), m_editor(editor) {
    setObjectName("CSmsSettingDlg");
    setWindowTitle(Text(IDS_SMS_CAPTION));
    setFixedSize(430, 370);

    Label(Text(IDS_SMS_HINT_BASIC), this, 14, 10, 400, 20);
    // Rows step 28 pixels, and before the third row a group box pushes the rest 20 down. So the
    // rows sit at 36 and 64, the box at 92 and the next rows at 112 and 140. The message hint
    // comes at 178, the combo at 218, the numbers hint at 252 and the buttons at 296, which end at
    // 326 of the 370.
    int y = 36;
    for (int i = 0; i < 4; ++i) {
        if (i == 2) {
            auto* extra = new QGroupBox(Text(IDS_SMS_ADDITIONAL), this);
            extra->setGeometry(8, y, 414, 74);
            extra->lower();
            y += 20;
        }
        Label(Text(kNumberLabels[i]), this, 20, y, 150, 24);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::number(kNumberIds[i]));
        edit->setGeometry(176, y, 236, 24);
        // This routes the edit's key presses through eventFilter. The message combo gets no
        // filter, so its text takes any key.
        edit->installEventFilter(this);
        y += 28;
    }
    y += 10;
    Label(Text(IDS_SMS_HINT_MESSAGE), this, 14, y, 400, 36);
    y += 40;
    m_message = new QComboBox(this);
    m_message->setObjectName(QString::number(IDC_ALERT_MESSAGE));
    m_message->setEditable(true);
    // NoInsert keeps typed text out of the list. The message stored is whatever the edit text
    // holds when Setting is pressed.
    m_message->setInsertPolicy(QComboBox::NoInsert);
    m_message->setGeometry(14, y, 400, 26);
    y += 34;
    Label(Text(IDS_SMS_HINT_NUMBERS), this, 14, y, 400, 36);
    y += 44;
    const int buttons[] = {IDC_SMS_TEST, IDC_VMS_TEST, IDC_STORE_NUMBERS};
    const int texts[] = {IDS_SMS_TEST, IDS_VMS_TEST, IDS_SMS_STORE};
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(Text(texts[i]), this);
        button->setObjectName(QString::number(buttons[i]));
        button->setGeometry(14 + i * 136, y, 128, 30);
        // Without auto-default no button takes Enter, so Enter reaches keyPressEvent and closes
        // the dialog.
        button->setAutoDefault(false);
    }
    connect(qobject_cast<QPushButton*>(Control(IDC_STORE_NUMBERS)), &QPushButton::clicked, this,
            [this] { OnSetting(); });
    connect(qobject_cast<QPushButton*>(Control(IDC_SMS_TEST)), &QPushButton::clicked, this,
            [this] { OnSmsTest(); });
    connect(qobject_cast<QPushButton*>(Control(IDC_VMS_TEST)), &QPushButton::clicked, this,
            [this] { OnVmsTest(); });
}

CSmsSettingDlg::~CSmsSettingDlg() = default;

QWidget* CSmsSettingDlg::Control(int id) const {
    return findChild<QWidget*>(QString::number(id));
}

QLineEdit* CSmsSettingDlg::Edit(int id) const {
    return qobject_cast<QLineEdit*>(Control(id));
}

bool CSmsSettingDlg::OnInitDialog() {
    const auto numbers = LoadSmsNumbers(m_env.registry);
    // When the numbers cannot be read, the program is told to end and the fields stay empty.
    if (!numbers) {
        m_env.endProgram(0);
        return false;
    }
    Edit(IDC_SENDER_NUMBER)->setText(QString::fromStdString(numbers->sender));
    Edit(IDC_RECEIVER1)->setText(QString::fromStdString(numbers->receiver1));
    Edit(IDC_RECEIVER2)->setText(QString::fromStdString(numbers->receiver2));
    Edit(IDC_RECEIVER3)->setText(QString::fromStdString(numbers->receiver3));
    const std::string message = m_editor.Writer().File().GetString(
        "SMSMESSAGE", "MSG", platform::Strings::Get(IDS_MESSAGE_MOTION), 256);
    // Adding the first item makes it current and shows its text. The stored message is set
    // afterwards to replace it, whether or not it is one of the three.
    for (int id : {IDS_MESSAGE_MOTION, IDS_MESSAGE_INTRUDER, IDS_MESSAGE_OFFICE}) {
        m_message->addItem(Text(id));
    }
    m_message->setEditText(QString::fromStdString(message));
    return true;
}

SmsNumbers CSmsSettingDlg::TypedNumbers() const {
    return {Edit(IDC_SENDER_NUMBER)->text().toStdString(),
            Edit(IDC_RECEIVER1)->text().toStdString(), Edit(IDC_RECEIVER2)->text().toStdString(),
            Edit(IDC_RECEIVER3)->text().toStdString()};
}

void CSmsSettingDlg::OnSetting() {
    const SmsNumbers numbers = TypedNumbers();
    // Either problem shows its message and stores nothing. The numbers go to the registry only
    // when the check finds no problem.
    switch (CheckSmsNumbers(numbers)) {
        case SmsNumbersProblem::MissingBasics:
            Show(this, IDS_ENTER_DEFAULT_SETTING, IDS_ERROR, platform::MB_ICONINFORMATION);
            return;
        case SmsNumbersProblem::SameReceivers:
            Show(this, IDS_SAME_RECEIVERS, IDS_ERROR, platform::MB_ICONINFORMATION);
            return;
        case SmsNumbersProblem::None:
            break;
    }
    if (!StoreSmsNumbers(m_env.registry, numbers)) {
        m_env.endProgram(0);
        return;
    }
    // The message is stored only after the numbers were, so a failed registry write leaves it
    // unchanged too.
    m_editor.SetAlertMessage(m_message->currentText().toStdString());
    Show(this, IDS_SMS_SETUP_DONE, IDS_SETUP, platform::MB_ICONINFORMATION);
}

AlertTestSender* CSmsSettingDlg::Sender() {
    // The sender is made on first use and kept for later tests in this dialog.
    if (!m_sender) {
        m_sender = m_env.makeAlertSender();
    }
    return m_sender.get();
}

bool CSmsSettingDlg::Refused(TestSendCheck check) {
    // Returns true, after showing the matching message, when the check refused the test; only
    // Ready gives false.
    switch (check) {
        case TestSendCheck::Ready:
            break;
        case TestSendCheck::NotConnected:
            Show(this, IDS_CHECK_NET, IDS_NET_CAPTION, platform::MB_ICONINFORMATION);
            return true;
        case TestSendCheck::NotSignedIn:
            Show(this, IDS_NOT_SIGNED_IN, IDS_SIGN_IN_CAPTION, platform::MB_ICONEXCLAMATION);
            return true;
        case TestSendCheck::MissingNumbers:
            Show(this, IDS_ENTER_DEFAULT_SETTING, IDS_SETUP, platform::MB_ICONEXCLAMATION);
            return true;
        case TestSendCheck::SameNumbers:
            Show(this, IDS_NUMBERS_ALIKE, IDS_SETUP, platform::MB_ICONEXCLAMATION);
            return true;
    }
    return false;
}

void CSmsSettingDlg::OnSmsTest() {
    const SmsNumbers typed = TypedNumbers();
    const std::string account = ReadServiceAccount(m_env.programFolder);
    // Only the sender and the first receiver take part in a test; receivers 2 and 3 are neither
    // checked nor used.
    if (Refused(CheckSmsTest(
            {m_env.connectivity->IsOnline(), account, typed.sender, typed.receiver1}))) {
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string message = platform::Strings::Get(IDS_SMS_TEST_MESSAGE);
    const bool sent = SendAside([&](AlertTestSender& sender) {
        return sender.SendSmsAlert(typed.sender, typed.receiver1, "1", message, TestSendTime(local),
                                   account);
    });
    Show(this, sent ? IDS_SMS_SENT : IDS_SMS_FAILED, IDS_ALARM_SETTINGS,
         platform::MB_ICONINFORMATION);
}

void CSmsSettingDlg::OnVmsTest() {
    const SmsNumbers typed = TypedNumbers();
    const std::string account = ReadServiceAccount(m_env.programFolder);
    if (Refused(CheckVmsTest(
            {m_env.connectivity->IsOnline(), account, typed.sender, typed.receiver1}))) {
        return;
    }
    // The voice service takes the fixed service number here in place of the account.
    const std::string message = platform::Strings::Get(IDS_VOICE_TEST_MESSAGE);
    const bool sent = SendAside([&](AlertTestSender& sender) {
        return sender.SendVoiceAlert(typed.sender, message, "601", typed.receiver1, "", "");
    });
    Show(this, sent ? IDS_VMS_SENT : IDS_VMS_FAILED, IDS_ALARM_SETTINGS,
         platform::MB_ICONINFORMATION);
}

bool CSmsSettingDlg::SendAside(const std::function<bool(AlertTestSender&)>& send) {
    // The database may take its whole login and query time: the window keeps painting
    // meanwhile, and takes no input until the answer is there.
    AlertTestSender* sender = Sender();
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // send is captured by reference, which holds because this function waits for the result before
    // it returns.
    auto result = std::async(std::launch::async, [sender, &send] { return send(*sender); });
    // This polls every 20 ms so paints and timers run while the worker sends. Clicks and keys are
    // held back, and the window is disabled as well.
    while (result.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    // The cursor and the window are restored before get, so an exception thrown by the send
    // reaches the caller with the dialog usable again.
    return result.get();
}

bool CSmsSettingDlg::eventFilter(QObject* watched, QEvent* event) {
    // Only the number edits install this filter, and the cast keeps any other watched object out.
    // Returning true drops the key, so Return and Escape typed in a number edit never reach
    // keyPressEvent.
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(watched) != nullptr) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!IsNumberEditKey(key->key())) {
            return true;  // dropped
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CSmsSettingDlg::keyPressEvent(QKeyEvent* event) {
    // Enter and Escape close the dialog (it has no OK or Cancel button); closing stores nothing.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace trendlomark
