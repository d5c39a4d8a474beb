// The service page against the running web viewer server: the signed-in viewer is listed, the
// limits wait for it, and Disconnect ends its connection.
#include <QAbstractButton>
#include <QComboBox>
#include <QTableWidget>

#include "dvr/admin/ui/admin_sheet.h"
#include "dvr/admin/ui/service_page.h"
#include "dvr/core/control_ids.h"
#include "dvr/remote/web_server.h"
#include "remote_dialog_fixture.h"

namespace {

using remote_testing::Viewer;
using testing_support::PumpUntil;

class AdminWebViewersTest : public remote_testing::RemoteDialogTest {};

TEST_F(AdminWebViewersTest, DisconnectEndsTheSignedInViewer) {
    Start({1});
    Viewer viewer;
    ASSERT_TRUE(viewer.Connect(dialog->Web()->Port()));
    ASSERT_EQ(viewer.Next()->Type(), dvr::kWebAccepted);
    viewer.Login("plumo");
    ASSERT_EQ(viewer.Next()->Type(), dvr::kWebLoginOk);

    dvr::CMyPropertySheet sheet(*dialog, dialog.get());
    dvr::CMyPropertyPage1& page = sheet.ServicePage();
    QTableWidget* list = page.ViewerList();
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->item(0, 0)->text(), "1.");
    EXPECT_EQ(list->item(0, 1)->text(), "127.0.0.1");
    // The limits wait while the viewer watches.
    auto* limit = qobject_cast<QComboBox*>(page.Control(dvr::IDC_SVC_TIME_LIMIT));
    limit->setCurrentIndex(3);
    emit limit->activated(3);
    EXPECT_EQ(limit->currentIndex(), 0);
    EXPECT_EQ(dialog->m_adminEdits.webTimeLimit, 0);

    list->selectRow(0);
    qobject_cast<QAbstractButton*>(page.Control(dvr::IDC_SVC_DISCONNECT))->click();
    const auto told = viewer.Next();
    ASSERT_TRUE(told);
    EXPECT_EQ(told->Type(), dvr::kWebForcedExit);
    EXPECT_TRUE(viewer.WaitClosed());
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_FALSE(dialog->WebViewerSignedIn());
    EXPECT_EQ(dialog->m_remote.webViewers, 0);
    EXPECT_TRUE(ListHas(" Compulsory Webservice Exit"));
    EXPECT_NE(LogFile().find(":SYS-127.0.0.1: Compulsory Webservice Exit\r\n"), std::string::npos);
    // Now the limits may change.
    limit->setCurrentIndex(3);
    emit limit->activated(3);
    EXPECT_EQ(dialog->m_adminEdits.webTimeLimit, 30);
    // The next viewer is served again.
    Viewer next;
    ASSERT_TRUE(next.Connect(dialog->Web()->Port()));
    ASSERT_TRUE(PumpUntil([&] { return dialog->WebClientExists(); }));
}

}  // namespace
