/*
 * Sets up the settings program on a temporary program folder and registry file, with sound,
 * connectivity, program end and the alarm file chooser routed to recording or fixed objects. The
 * constructor builds the environment. Start writes the settings file and only then builds the
 * frame, so Frame, View and the control helpers all need Start first. Form controls are reached
 * through the view by id, and dialog controls by an object name equal to the id in decimal.
 * Setting reads values back from the settings file.
 */
#include "tests/ui/trendlomark_form_fixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>

#include "dvr/core/char_mapper.h"
#include "platform/profile_file.h"
#include "settings_app/control_ids.h"
#include "settings_app/sms_numbers.h"

namespace testing_support {

TrendlomarkFormFixture::TrendlomarkFormFixture() {
    env = std::make_unique<trendlomark::TrendlomarkEnvironment>(
        folder, platform::RegistryStore(program.file("registry.ini")));
    env->sound = sound;
    env->connectivity = network;
    // Records exit codes instead of ending the process, so tests can check ended.
    env->endProgram = [this](int code) { ended.push_back(code); };
    env->chooseAlarmFile = [](QWidget*, const std::string&) { return std::string(); };
}

// Members are destroyed in reverse order of declaration, so frame goes before the env it was built
// on.
TrendlomarkFormFixture::~TrendlomarkFormFixture() = default;

void TrendlomarkFormFixture::Start(const std::string& settings) {
    // The frame reads the file as it is built, so the file must be written first.
    WriteFileBytes(settingsPath, settings);
    frame = std::make_unique<trendlomark::CMainFrame>(*env);
}

void TrendlomarkFormFixture::WriteSnapshot(int channel) {
    WriteFileBytes(program.file(Numbered("Imsi", channel)),
                   SnapshotFileBytes(TestSnapshotPixels()));
}

std::string TrendlomarkFormFixture::Setting(const std::string& section,
                                            const std::string& key) const {
    return platform::ProfileFile(settingsPath).Find(section, key).value_or("<none>");
}

void TrendlomarkFormFixture::ConfigureSms() {
    trendlomark::StoreSmsNumbers(env->registry, {"0212345678", "01012345678", "", ""});
}

void TrendlomarkFormFixture::Drag(QPoint from, QPoint to) {
    QWidget* view = frame->View();
    auto send = [view](QEvent::Type type, QPoint at, Qt::MouseButton button,
                       Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), view->mapToGlobal(QPointF(at)), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // Moves carry no button but a held left button in the mask, as in a real drag. For (250,260)
    // to (100,120) the midpoint is (175,190).
    send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

void TrendlomarkFormFixture::Click(int id) {
    View().Button(id)->click();
}

void TrendlomarkFormFixture::Choose(int comboId, int index) {
    QComboBox* combo = View().Combo(comboId);
    combo->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, so it is emitted here to run the handler that
    // a user's pick would run.
    emit combo->activated(index);
}

void TrendlomarkFormFixture::Type(QWidget* dialog, int id, const std::string& text) {
    // Dialog controls must carry their id as object name; findChild returns null otherwise.
    dialog->findChild<QLineEdit*>(QString::number(id))->setText(QString::fromStdString(text));
}

void TrendlomarkFormFixture::Press(QWidget* dialog, int id) {
    dialog->findChild<QAbstractButton*>(QString::number(id))->click();
}

void TrendlomarkFormFixture::OpenTab(int tab) {
    qobject_cast<QTabBar*>(View().Control(trendlomark::IDC_TAB))->setCurrentIndex(tab);
}

}  // namespace testing_support
