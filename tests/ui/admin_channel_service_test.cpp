// The channel page and the service page against a running main window.
#include <QAbstractButton>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <filesystem>

#include "dvr/admin/ui/reservation_dlg.h"
#include "dvr/core/control_ids.h"
#include "dvr/shell/colour_label.h"
#include "tests/ui/admin_sheet_fixture.h"

namespace {

using admin_testing::AdminSheetTest;

// Each refused edit raises one box and puts back the last accepted text; boxes collects these
// boxes, so it is cleared before counting.
TEST_F(AdminSheetTest, ChannelNamesAreCheckedAsTheyAreTyped) {
    StartWindow("", 2);
    dvr::CMyPropertySheet& s = OpenSheet();
    dvr::CMyPropertyPage4& page = s.ChannelPage();
    EXPECT_FALSE(page.NameEdit(3)->isEnabled());  // camera off
    QLineEdit* name = page.NameEdit(2);
    boxes.clear();
    // Only the keystroke that would leave the field empty is refused, so one box comes and the
    // first character stays.
    Erase(name, 3);  // deleted to nothing
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(name->text(), "C");  // what is kept, and written on OK
    EXPECT_EQ(boxes[0].text,
              "The wrong of surveillance name is entered.\nPlease confirm if the same name is "
              "entered or if there is any name not included.");
    EXPECT_EQ(boxes[0].caption, "error");
    name->selectAll();
    Type(name, "ch1");  // alike to "CH1" but for the case
    // The refusal comes at the typed "1", when the field would equal channel 1's name apart from
    // case, so "ch" stays.
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(dialog->m_adminEdits.name[2], "ch");  // the last valid set, which the field shows
    EXPECT_EQ(name->text(), "ch");
    // Blanks and punctuation never get in, typed or pasted; nor a ninth character.
    Type(name, " -;/");
    name->selectAll();
    // insert goes through the same check as typing, so a pasted text with a blank is refused
    // whole.
    name->insert("a b");
    EXPECT_EQ(name->text(), "ch");
    // The same for what an input method composes.
    const auto compose = [](QLineEdit* edit, const QString& text) {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(edit, &event);
    };
    // Composed text with a blank is refused; the same letters without one are taken on channel 1
    // and reach the edited names.
    compose(name, QString::fromUtf8("가 나"));
    EXPECT_EQ(name->text(), "ch");
    QLineEdit* first = page.NameEdit(1);
    compose(first, QString::fromUtf8("가나"));
    EXPECT_EQ(first->text(), QString::fromUtf8("CH1가나"));
    EXPECT_EQ(dialog->m_adminEdits.name[1], "CH1가나");
    first->selectAll();
    // Nine characters typed over a selection keep only the first eight.
    Type(first, "ABCDEFGHI");
    EXPECT_EQ(first->text(), "ABCDEFGH");

    // Channel 1 renamed, "ch1" on channel 2 is no longer alike: all four are taken.
    name->end(false);
    // end(false) has put the cursor at the end without selecting, so "1" is appended to "ch".
    Type(name, "1");
    EXPECT_EQ(dialog->m_adminEdits.name[2], "ch1");
    // A camera that goes off meanwhile does not keep its new name out of the file.
    dialog->OnChannel(1);
    dialog->OnCameraOff();
    ASSERT_EQ(dialog->m_channels.cameraOn[1], 0);

    // OK writes both names into the settings, logs the change of channel 2 and updates the main
    // window's label.
    s.OkButton()->click();
    EXPECT_EQ(Setting("CH1", "NAME"), "ABCDEFGH");
    EXPECT_EQ(Setting("CH2", "NAME"), "ch1");
    EXPECT_TRUE(Logged(LogLine(12, "CH2", "Channel name change:ch1")));
    EXPECT_EQ(qobject_cast<QLabel*>(dialog->Control(dvr::IDC_NAME_LABEL2))->text(), "ch1");
}

// After a refused name the field shows what OK will write; OK writes the field, into the
// settings and the name the recordings are filed under.
TEST_F(AdminSheetTest, AfterARefusedNameTheFieldShowsWhatOkWrites) {
    StartWindow("", 2);
    struct Row {
        const char* name;
        const char* typed;  // over the whole field; "\b" erases
        int refusals;
        const char* shown;
    };
    // The rows run in order on one window, each on a fresh sheet whose OK writes the setting, so
    // each row starts from the name the row before left: the erase row starts from "x", and its
    // refusal keeps it.
    const Row rows[] = {
        {"channel 1's name but for the case", "ch1", 1, "ch"},
        {"channel 1's name, typed on", "CH1x", 1, "x"},  // typed over the name put back
        {"erased to nothing", "\b", 1, "x"},
        {"a name of its own", "Gate", 0, "Gate"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        boxes.clear();
        dvr::CMyPropertySheet& s = OpenSheet();
        QLineEdit* field = s.ChannelPage().NameEdit(2);
        field->setFocus();
        field->selectAll();
        // The "\b" row erases one character instead of typing.
        if (std::string(row.typed) == "\b") {
            Erase(field, 1);
        } else {
            Type(field, row.typed);
        }
        EXPECT_EQ(boxes.size(), static_cast<std::size_t>(row.refusals));
        EXPECT_EQ(field->text().toStdString(), row.shown);
        s.OkButton()->click();
        EXPECT_EQ(Setting("CH2", "NAME"), row.shown);
        EXPECT_EQ(dialog->m_channels.name[2], row.shown);
        // Dropping the sheet lets the next OpenSheet build a new one from the settings just
        // written.
        sheet.reset();
    }
}

TEST_F(AdminSheetTest, NamesAreLockedWhileTheChannelWorksOrAViewerWatches) {
    StartWindow("", 2);
    dialog->OnChannel(1);
    // Recording on channel 1 locks its name and the stamp controls checked below; channel 2's name
    // stays open.
    dialog->OnRecord();
    dvr::CMyPropertyPage4& page = OpenSheet().ChannelPage();
    EXPECT_FALSE(page.NameEdit(1)->isEnabled());
    EXPECT_TRUE(page.NameEdit(2)->isEnabled());
    EXPECT_FALSE(page.Control(dvr::IDC_CHN_STAMP1 + 2)->isEnabled());
    EXPECT_FALSE(page.Control(dvr::IDC_CHN_STAMP_LABEL1 + 2)->isEnabled());
    // One signed-in web viewer is enough to lock the name of a channel that is not working; the
    // count is reset afterwards.
    dialog->m_remote.webViewers = 1;
    EXPECT_FALSE(OpenSheet().ChannelPage().NameEdit(2)->isEnabled());
    dialog->m_remote.webViewers = 0;
}

TEST_F(AdminSheetTest, TheWeekTableShowsTheReservationsAndFollowsTheDialog) {
    // The settings give channel 2 one reservation from 22 to 6, which the week table shows as
    // "22~06 Record".
    StartWindow("[CH2]\r\nFUNCTION2=1\r\nSTARTTIME-2=22\r\nENDTIME1-2=6\r\n", 1);
    dvr::CMyPropertyPage4& page = OpenSheet().ChannelPage();
    EXPECT_EQ(page.CellText(2, 2), "22~06 Record");
    EXPECT_EQ(page.CellText(1, 2), "");
    EXPECT_EQ(page.CellText(1, 0), "Sun");
    // The reservation dialog is modal, so the clicks are queued on a zero timer that fires inside
    // its event loop once it opens. Exit ends that loop, and the click below returns.
    QTimer::singleShot(0, [&] {
        auto* reservations = qobject_cast<dvr::CReservationDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(reservations, nullptr);
        const auto check = [&](int id) {
            qobject_cast<QAbstractButton*>(reservations->Control(id))->click();
        };
        check(dvr::IDC_RES_CHANNEL1);
        check(dvr::IDC_RES_SUNDAY);
        Choose(reservations->Control(dvr::IDC_RES_START_HOUR), 8);
        Choose(reservations->Control(dvr::IDC_RES_END_HOUR), 18);
        // Function choice 0 appears in the table as "Motion" once applied.
        Choose(reservations->Control(dvr::IDC_RES_FUNCTION), 0);
        check(dvr::IDC_RES_APPLY);
        check(dvr::IDC_RES_EXIT);
    });
    qobject_cast<QAbstractButton*>(page.Control(dvr::IDC_CHN_PRESETTINGS))->click();
    EXPECT_EQ(page.CellText(1, 1), "08~18 Motion");
}

TEST_F(AdminSheetTest, TheServiceSwitchAsksAndANoChangesNothing) {
    StartWindow("");
    dvr::CMyPropertyPage1& page = OpenSheet().ServicePage();
    // A first opening stores "not in use".
    EXPECT_EQ(platform::RegistryStore(registryFile)
                  .OpenKey("Software\\KeldoReriZov\\Webservice")
                  ->QueryValue("DATA"),
              "2");
    auto* on = qobject_cast<QAbstractButton*>(page.Control(dvr::IDC_SVC_ACCEPT));
    auto* off = qobject_cast<QAbstractButton*>(page.Control(dvr::IDC_SVC_REFUSE));
    EXPECT_FALSE(on->isChecked());
    EXPECT_TRUE(off->isChecked());
    EXPECT_EQ(qobject_cast<dvr::CColorLabel*>(page.Control(dvr::IDC_SVC_REFUSE_LABEL))->TextColor(),
              QColor(159, 0, 0));
    boxes.clear();
    off->click();  // already set: nothing
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(off->isChecked());
    // Answering No leaves everything as it was: the radio goes back to off, the stored value stays
    // "2" and nothing is logged.
    platform::ScopedMessageBoxAnswerer no([this](const platform::MessageBoxCall& call) {
        boxes.push_back(call);
        return platform::IDNO;
    });
    on->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Added-service user is set.\nPlease restart the program.");
    EXPECT_EQ(boxes[0].caption, "Web service");
    EXPECT_EQ(boxes[0].buttons, platform::MB_YESNO);
    EXPECT_FALSE(on->isChecked());
    EXPECT_TRUE(off->isChecked());
    EXPECT_EQ(page.ServiceValue(), "2");
    EXPECT_FALSE(Logged("Added-service use"));
}

TEST_F(AdminSheetTest, SwitchingTheServiceOffForgetsTheAccountAndClosesTheProgram) {
    // The service is on in the registry, and a saved sign-in exists that switching off must erase.
    platform::RegistryStore(registryFile)
        .OpenOrCreateKey("Software\\KeldoReriZov\\Webservice")
        ->SetValue("DATA", "1");
    testing_support::WriteFileBytes(program.file("MSET.ini"),
                                    "[SIGN]\r\nID=member7\r\nPWD=0A1B\r\nCHK=1\r\n");
    StartWindow("", 1);
    dvr::CMyPropertySheet& s = OpenSheet();
    Choose(s.TimePage().Control(dvr::IDC_TIME_ROTATION), 2);  // never applied
    platform::ScopedMessageBoxAnswerer yes(
        [](const platform::MessageBoxCall&) { return platform::IDYES; });
    qobject_cast<QAbstractButton*>(s.ServicePage().Control(dvr::IDC_SVC_REFUSE))->click();
    EXPECT_EQ(platform::RegistryStore(registryFile)
                  .OpenKey("Software\\KeldoReriZov\\WebService")
                  ->QueryValue("DATA"),
              "2");
    const platform::ProfileFile signIn(program.file("MSET.ini"));
    EXPECT_EQ(signIn.Find("SIGN", "ID"), "");
    EXPECT_EQ(signIn.Find("SIGN", "PWD"), "");
    EXPECT_TRUE(Logged(LogLine(12, "SYS", "No Added-service use")));
    // The sheet went without its OK, and the program closed in order.
    EXPECT_EQ(s.result(), QDialog::Rejected);
    EXPECT_FALSE(Setting("OPTION", "RotationTime"));
    EXPECT_EQ(dialog->m_remote.serviceActive, 0);
    EXPECT_EQ(dialog->m_channels.cameraOn[1], 0);
    EXPECT_TRUE(Logged(LogLine(12, "SYS", " program exit")));
    EXPECT_EQ(dialog->ExitCode(), 0);
}

TEST_F(AdminSheetTest, AServiceSwitchTheRegistryCannotTakeChangesNothing) {
    StartWindow("");
    dvr::CMyPropertyPage1& page = OpenSheet().ServicePage();
    // Replacing the registry file with a folder makes the write fail, so the Yes to the first box
    // leads to a second box, the error box.
    std::filesystem::remove(registryFile);
    std::filesystem::create_directory(registryFile);
    platform::ScopedMessageBoxAnswerer yes([this](const platform::MessageBoxCall& call) {
        boxes.push_back(call);
        return platform::IDYES;
    });
    boxes.clear();
    qobject_cast<QAbstractButton*>(page.Control(dvr::IDC_SVC_ACCEPT))->click();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "Registry error is occurred.");
    EXPECT_EQ(boxes[1].caption, "error appearance");
    EXPECT_EQ(page.ServiceValue(), "2");
    EXPECT_TRUE(qobject_cast<QAbstractButton*>(page.Control(dvr::IDC_SVC_REFUSE))->isChecked());
    EXPECT_FALSE(dialog->EndRequested());
    EXPECT_FALSE(Logged("Added-service"));
}

TEST_F(AdminSheetTest, WebLimitsWaitWhileAViewerIsOnLine) {
    // While a viewer is online, each change to the limits is refused with a box and the choice
    // goes back; after the viewer leaves, the same time choice goes through.
    StartWindow("[CONNECT]\r\nCONNECTNUMBER=2\r\n[WEBTIME]\r\nTIME=30\r\n");
    dialog->m_remote.webViewers = 1;
    dvr::CMyPropertySheet& s = OpenSheet();
    dvr::CMyPropertyPage1& page = s.ServicePage();
    QWidget* viewers = page.Control(dvr::IDC_SVC_MAX_VIEWERS);
    QWidget* time = page.Control(dvr::IDC_SVC_TIME_LIMIT);
    EXPECT_EQ(Shown(viewers), "Two users are allowed for connection.");
    EXPECT_EQ(Shown(time), "Release connection after 30minute.");
    boxes.clear();
    Choose(viewers, 0);
    Choose(time, 6);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text.substr(0, 20), "A user is on the lin");
    EXPECT_EQ(Shown(viewers), "Two users are allowed for connection.");
    EXPECT_EQ(Shown(time), "Release connection after 30minute.");
    dialog->m_remote.webViewers = 0;
    Choose(time, 6);
    s.OkButton()->click();
    // Choice 6 of the time list writes 60; the viewer count keeps 2 because that change was
    // refused and not made again.
    EXPECT_EQ(Setting("WEBTIME", "TIME"), "60");
    EXPECT_EQ(Setting("CONNECT", "CONNECTNUMBER"), "2");

    // Disconnect with nobody chosen says so.
    dvr::CMyPropertyPage1& again = OpenSheet().ServicePage();
    boxes.clear();
    qobject_cast<QAbstractButton*>(again.Control(dvr::IDC_SVC_DISCONNECT))->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Please, select the exit user");
}

// The web viewer server as the service page sees it.
class FakeWebViewers : public dvr::WebViewerDirectory {
public:
    std::vector<dvr::WebViewerRow> SignedInViewers() const override { return viewers; }
    // Records the slot and drops its row, so the page's reloaded list shows one row fewer.
    void ForceWebExit(int slot) override {
        ended.push_back(slot);
        std::erase_if(viewers, [slot](const dvr::WebViewerRow& row) { return row.slot == slot; });
    }
    std::vector<dvr::WebViewerRow> viewers;
    std::vector<int> ended;
};

TEST_F(AdminSheetTest, DisconnectEndsTheViewerOfTheChosenRow) {
    StartWindow("");
    FakeWebViewers server;
    server.viewers = {{1, "10.0.0.5"}, {3, "10.0.0.9"}};
    // The window uses this directory while the test runs, and the pointer is cleared at the end
    // because server dies with the test.
    dialog->m_webViewerDirectory = &server;
    dvr::CMyPropertyPage1& page = OpenSheet().ServicePage();
    QTableWidget* list = page.ViewerList();
    ASSERT_EQ(list->rowCount(), 2);
    // The first column shows the slot number followed by a dot.
    EXPECT_EQ(list->item(1, 0)->text(), "3.");
    EXPECT_EQ(list->item(1, 1)->text(), "10.0.0.9");
    // A signed-in viewer holds the limits.
    boxes.clear();
    Choose(page.Control(dvr::IDC_SVC_MAX_VIEWERS), 3);
    EXPECT_EQ(boxes.size(), 1u);
    // maxWebClients keeps its value after the refused choice.
    EXPECT_EQ(dialog->m_adminEdits.maxWebClients, 1);

    // Row 1 holds slot 3, so Disconnect ends slot 3, and the reloaded list keeps only 10.0.0.5.
    list->selectRow(1);
    qobject_cast<QAbstractButton*>(page.Control(dvr::IDC_SVC_DISCONNECT))->click();
    EXPECT_EQ(server.ended, std::vector<int>{3});
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->item(0, 1)->text(), "10.0.0.5");
    dialog->m_webViewerDirectory = nullptr;
}

}  // namespace
