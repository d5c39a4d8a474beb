// The directory and password page against a running main window: choosing the roots, backup
// recording, the password, and what OK puts in the registry.
#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

#include "dvr/core/char_mapper.h"
#include "dvr/core/control_ids.h"
#include "dvr/core/storage_roots.h"
#include "platform/ui/folder_browser.h"
#include "tests/ui/admin_sheet_fixture.h"

namespace {

using admin_testing::AdminSheetTest;

// Adds to the admin sheet fixture a scratch folder tree for chosen roots, a scripted folder
// browser, and readers for page labels and registry values.
class AdminPathsTest : public AdminSheetTest {
protected:
    // Creates the folder and any missing parents under the scratch tree first, so the page sees an
    // existing directory, then returns its path as a string.
    std::string Folder(const std::string& name) {
        std::filesystem::create_directories(drives.path() / name);
        return drives.file(name);
    }
    // Assumes the control is a button, since the cast gives null for any other widget.
    void Click(dvr::CMyPropertyPage3& page, int id) {
        qobject_cast<QAbstractButton*>(page.Control(id))->click();
    }
    QString LabelText(dvr::CMyPropertyPage3& page, int id) {
        return qobject_cast<QLabel*>(page.Control(id))->text();
    }
    // Reads the DATA value of a key from the test's registry file. A key that cannot be opened
    // gives nullopt, the same as an absent value.
    std::optional<std::string> Registry(const std::string& key) {
        const auto opened = platform::RegistryStore(registryFile).OpenKey(key);
        return opened ? opened->QueryValue("DATA") : std::nullopt;
    }

    testing_support::TempDir drives;
    // nullopt makes the browser answer as if the user cancelled.
    std::optional<std::string> chosen;  // what the folder browser answers
    int browsed = 0;
    // Each browse the page starts comes here: it is counted in `browsed`, its title is checked
    // against the expected prompt, and `chosen` is returned.
    platform::ui::ScopedFolderBrowser browser{[this](QWidget*, const std::string& title) {
        ++browsed;
        EXPECT_EQ(title, "폴더를 선택해 주십시오.");
        return chosen;
    }};
};

TEST_F(AdminPathsTest, ANewRecordRootIsStoredCreatedAndUsedAfterOk) {
    StartWindow("");
    dvr::CMyPropertySheet& s = OpenSheet();
    dvr::CMyPropertyPage3& page = s.PathsPage();
    const std::string video = Folder("Video");
    chosen = video;
    Click(page, dvr::IDC_PATH_RECORD_BUTTON);
    // The page appends "/Media_Data" to the chosen folder, so choosing <drives>/Video yields
    // <drives>/Video/Media_Data.
    const std::string root = video + "/Media_Data";
    EXPECT_EQ(LabelText(page, dvr::IDC_PATH_RECORD_ROOT), QString::fromStdString(root));
    // The choice lives only in the page until OK, and the folder has not been created yet.
    EXPECT_NE(dialog->m_paths.recordRoot, root);  // not before OK
    EXPECT_FALSE(std::filesystem::exists(root));

    // OK stores the root in the registry, creates the directory, moves it into the window's paths
    // and the published settings, and logs the change.
    s.OkButton()->click();
    EXPECT_EQ(Registry(dvr::kRecordRootKey), root);
    EXPECT_TRUE(std::filesystem::is_directory(root));
    EXPECT_EQ(dialog->m_paths.recordRoot, root);
    EXPECT_EQ(dialog->m_published.Current()->recordRoot, root);
    EXPECT_TRUE(Logged(LogLine(12, "SYS", "Default directory change")));
}

TEST_F(AdminPathsTest, RootsThatCannotServeAreRefusedOnThePage) {
    StartWindow("");
    dvr::CMyPropertyPage3& page = OpenSheet().PathsPage();
    const std::string video = Folder("Video");
    chosen = video;
    Click(page, dvr::IDC_PATH_RECORD_BUTTON);
    // Clearing once the record root is set leaves only the backup refusals in the list.
    boxes.clear();
    // The same folder for the backup root; a folder inside the record root; a share.
    Click(page, dvr::IDC_PATH_BACKUP_BUTTON);
    chosen = Folder("Video/Media_Data/Old");
    Click(page, dvr::IDC_PATH_BACKUP_BUTTON);
    chosen = Folder("Share");
    // The storage double refuses anything under this prefix, which gives the third message.
    storage.rejectedPrefix = *chosen;
    Click(page, dvr::IDC_PATH_BACKUP_BUTTON);
    // A cancelled browse adds no box, so four clicks give three messages.
    chosen.reset();  // the browser cancelled
    Click(page, dvr::IDC_PATH_BACKUP_BUTTON);
    EXPECT_EQ(BoxTexts(),
              (std::vector<std::string>{
                  "Backup directory and default one are alike.\n Please reset the backup "
                  "directory.",
                  "The default directory and the backup directory cannot lie one inside the other.",
                  "Your data directory is not corrected. \nYou can confine the date directory and "
                  "then, \nselect the date directory"}));
    EXPECT_EQ(boxes[0].caption, "recording directory");
    // None of the refused choices reached the edited backup root, which still equals the one in
    // force.
    EXPECT_EQ(dialog->m_adminEdits.backupRoot, dialog->m_paths.backupRoot);

    // Not while a channel records.
    dialog->OnChannel(1);
    dialog->OnCameraOn();
    dialog->OnRecord();
    browsed = 0;
    boxes.clear();
    Click(page, dvr::IDC_PATH_RECORD_BUTTON);
    // Zero means the browser was never called.
    EXPECT_EQ(browsed, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "status");
}

TEST_F(AdminPathsTest, ARootTheRegistryCannotTakeKeepsItsOldValue) {
    StartWindow("");
    // Kept so the refusal can be checked against the value in force before the sheet opened.
    const std::string oldRoot = dialog->m_paths.recordRoot;
    dvr::CMyPropertySheet& s = OpenSheet();
    chosen = Folder("Video");
    Click(s.PathsPage(), dvr::IDC_PATH_RECORD_BUTTON);
    // Index 2 of the rotation list is 15 seconds, a change that has nothing to do with the
    // registry.
    Choose(s.TimePage().Control(dvr::IDC_TIME_ROTATION), 2);
    // The registry file becomes unusable meanwhile.
    std::filesystem::remove(registryFile);
    std::filesystem::create_directory(registryFile);
    boxes.clear();
    s.OkButton()->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.substr(0, 27), "Registry error is occurred.");
    EXPECT_EQ(dialog->m_paths.recordRoot, oldRoot);
    EXPECT_FALSE(Logged("Default directory change"));
    // The rest is put in force, and the program goes on.
    EXPECT_EQ(dialog->m_options.rotationSeconds, 15);
    EXPECT_EQ(Setting("OPTION", "RotationTime"), "15");
    EXPECT_FALSE(dialog->EndRequested());
}

TEST_F(AdminPathsTest, BackupRecordingNeedsABackupRootAndIdleChannels) {
    // Refusing the home folder while the window starts leaves the default backup root empty.
    // Clearing the prefix afterwards lets the later choice through.
    storage.rejectedPrefix = platform::HomeFolder();  // the default backup root is refused
    StartWindow("");
    storage.rejectedPrefix.clear();
    ASSERT_EQ(dialog->m_paths.backupRoot, "");
    dvr::CMyPropertySheet& s = OpenSheet();
    dvr::CMyPropertyPage3& page = s.PathsPage();
    auto* backup = qobject_cast<QAbstractButton*>(page.Control(dvr::IDC_PATH_BACKUP_SWITCH));
    // With no backup root the switch cannot be turned on.
    EXPECT_FALSE(backup->isEnabled());
    EXPECT_EQ(LabelText(page, dvr::IDC_PATH_BACKUP_STATE),
              "Don't record the video in the backup directory.");
    chosen = Folder("Backup");
    Click(page, dvr::IDC_PATH_BACKUP_BUTTON);
    // A backup root enables the switch at once, before OK.
    EXPECT_TRUE(backup->isEnabled());
    backup->click();
    EXPECT_TRUE(backup->isChecked());
    EXPECT_EQ(LabelText(page, dvr::IDC_PATH_BACKUP_STATE),
              "Record the video in the backup directory.");
    s.OkButton()->click();
    // OK writes the switch as 1 and the root as <chosen>/Media_Data, and logs both changes.
    EXPECT_EQ(Setting("OPTION", "BACKUPUSE"), "1");
    EXPECT_EQ(dialog->m_paths.backupOn, 1);
    EXPECT_EQ(dialog->m_paths.backupRoot, *chosen + "/Media_Data");
    EXPECT_TRUE(Logged(LogLine(12, "SYS", "Backup directory use")));
    EXPECT_TRUE(Logged(LogLine(12, "SYS", "Backup directory change")));

    dialog->OnChannel(1);
    dialog->OnCameraOn();
    // Motion detection on channel 1 counts as busy for the backup switch.
    dialog->StartMotionDetection(1);
    dvr::CMyPropertyPage3& again = OpenSheet().PathsPage();
    auto* busy = qobject_cast<QAbstractButton*>(again.Control(dvr::IDC_PATH_BACKUP_SWITCH));
    boxes.clear();
    // This click is refused with one box, and both the switch and the edited value stay on.
    busy->click();
    EXPECT_TRUE(busy->isChecked());
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(dialog->m_adminEdits.backupOn);
}

TEST_F(AdminPathsTest, ThePasswordChangesAtOnceOnlyWithTheRightCurrentOne) {
    StartWindow("");
    dvr::CMyPropertyPage3& page = OpenSheet().PathsPage();
    QWidget* current = page.Control(dvr::IDC_PATH_CURRENT_PASSWORD);
    QWidget* wanted = page.Control(dvr::IDC_PATH_NEW_PASSWORD);
    QWidget* confirm = page.Control(dvr::IDC_PATH_CONFIRM_PASSWORD);
    const auto text = [](QWidget* edit) { return qobject_cast<QLineEdit*>(edit)->text(); };
    Type(current, "wrong");
    // The field drops the blank and keeps ten characters, so "new 1234567890" becomes
    // "new1234567".
    Type(wanted, "new 1234567890");  // no blank, ten characters at most
    Type(confirm, "new1234567");
    EXPECT_EQ(text(wanted), "new1234567");
    // The current password "wrong" does not match, so the change is refused.
    Click(page, dvr::IDC_PATH_CHANGE_PASSWORD);
    EXPECT_EQ(BoxTexts().back(), "Previous password doesn't match.");
    const dvr::CCharMapper mapper;
    // The registry still holds the encoded starting password, which the test expects to be
    // "plumo".
    EXPECT_EQ(Registry("Software\\KeldoReriZov\\Pass"), mapper.Encode("plumo"));
    EXPECT_EQ(text(current), "wrong");  // the fields stay

    qobject_cast<QLineEdit*>(current)->clear();
    // With the right current password, the change is written to the registry at once, without OK.
    Type(current, "plumo");
    Click(page, dvr::IDC_PATH_CHANGE_PASSWORD);
    EXPECT_EQ(BoxTexts().back(), "password Password is changed.\nPassword: 'new1234567'");
    EXPECT_EQ(Registry("Software\\KeldoReriZov\\Pass"), mapper.Encode("new1234567"));
    // After a change the current and confirm fields are emptied.
    EXPECT_EQ(text(current), "");
    EXPECT_EQ(text(confirm), "");
    EXPECT_TRUE(Logged(LogLine(12, "SYS", "The change of Password")));
    // The change also shows as the second line of the event list, with a leading blank.
    EXPECT_EQ(dialog->EventLines().Lines().at(1), " The change of Password");
}

}  // namespace
