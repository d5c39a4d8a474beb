// The administration sheet: five pages that edit copies of the settings (AdminEdits in the
// main window); OK puts what changed in force, writes and logs it, and the frame rates follow
// once the sheet has closed. Cancel leaves everything as it was, but for what a page applies
// at once (the capture size, the password, the added-service switch).
#pragma once

#include <QDialog>

class QPushButton;
class QTabWidget;

namespace dvr {

class CDvrMainDlg;
class CMyPropertyPage1;
class CMyPropertyPage2;
class CMyPropertyPage3;
class CMyPropertyPage4;
class CMyPropertyPage5;

class CMyPropertySheet : public QDialog {
    Q_OBJECT
public:
    CMyPropertySheet(CDvrMainDlg& main, QWidget* parent = nullptr);
    ~CMyPropertySheet() override;

    QTabWidget* Tabs() const { return m_tabs; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    CMyPropertyPage1& ServicePage() const { return *m_service; }
    CMyPropertyPage2& TimePage() const { return *m_time; }
    CMyPropertyPage3& PathsPage() const { return *m_paths; }
    CMyPropertyPage4& ChannelPage() const { return *m_channel; }
    CMyPropertyPage5& RecordPage() const { return *m_record; }

    void OnOK();
    // The sheet goes (after OK and after Cancel alike): the frame rates follow an OK.
    void done(int result) override;

private:
    void OnInitDialog();

    CDvrMainDlg& m_main;
    QTabWidget* m_tabs = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    CMyPropertyPage1* m_service = nullptr;
    CMyPropertyPage2* m_time = nullptr;
    CMyPropertyPage3* m_paths = nullptr;
    CMyPropertyPage4* m_channel = nullptr;
    CMyPropertyPage5* m_record = nullptr;
    bool m_applyFrameRates = false;
};

}  // namespace dvr
