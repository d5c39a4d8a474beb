/*
 * Builds the administration dialog on the main window's edit copies. It first copies the values in
 * force into main.m_adminEdits, then builds the five pages over that one object and lays them out
 * as tabs above OK and Cancel. OK applies the edits and accepts the dialog. The overridden done()
 * runs after the dialog has closed and applies the frame rates only when OK set the flag, so
 * Cancel skips them.
 */
#include "dvr/admin/ui/admin_sheet.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include "dvr/admin/ui/admin_apply_run.h"
#include "dvr/admin/ui/channel_page.h"
#include "dvr/admin/ui/page_support.h"
#include "dvr/admin/ui/paths_page.h"
#include "dvr/admin/ui/record_page.h"
#include "dvr/admin/ui/service_page.h"
#include "dvr/admin/ui/time_page.h"
#include "dvr/core/control_ids.h"
#include "dvr/core/string_ids.h"
#include "dvr/shell/main_dialog.h"

namespace dvr {

namespace {
constexpr int kButtonGap = 3;
}

CMyPropertySheet::CMyPropertySheet(CDvrMainDlg& main, QWidget* parent)
    : QDialog(parent), m_main(main) {
    setObjectName("CMyPropertySheet");
    setWindowTitle(Text(IDS_ADMIN_CAPTION));
    // Every sheet starts from the values in force.
    main.m_adminEdits =
        TakeAdminValues(main.m_channels.name, main.m_options, main.m_paths, main.m_remote);
    AdminEdits& edits = main.m_adminEdits;
    // Every page holds a reference to main.m_adminEdits, so the edits live in the main window and
    // outlive the sheet.
    m_service = new CMyPropertyPage1(main, edits);
    m_time = new CMyPropertyPage2(main, edits);
    m_paths = new CMyPropertyPage3(main, edits);
    m_channel = new CMyPropertyPage4(main, edits);
    m_record = new CMyPropertyPage5(main, edits);

    m_tabs = new QTabWidget;
    // The tab order (record, paths, channel, time, service) is not the order in which the pages
    // are built.
    m_tabs->addTab(m_record, Text(IDS_DLG_PAGE_RECORD));
    m_tabs->addTab(m_paths, Text(IDS_DLG_PAGE_PATHS));
    m_tabs->addTab(m_channel, Text(IDS_DLG_PAGE_CHANNEL));
    m_tabs->addTab(m_time, Text(IDS_DLG_PAGE_TIME));
    m_tabs->addTab(m_service, Text(IDS_DLG_PAGE_SERVICE));
    // OnInitDialog comes last because it lays out m_tabs, which needs its pages already added.
    OnInitDialog();
}

CMyPropertySheet::~CMyPropertySheet() = default;

void CMyPropertySheet::OnInitDialog() {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    // OK and Cancel at the right edge under the pages; no Apply, no Help.
    m_ok = Named(new QPushButton(Text(IDS_OK)), IDC_SHEET_OK);
    m_cancel = Named(new QPushButton(Text(IDS_DLG_CANCEL)), IDC_SHEET_CANCEL);
    m_ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(kButtonGap);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &CMyPropertySheet::OnOK);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    adjustSize();
    if (QWidget* owner = parentWidget()) {
        // The sheet is centred over its parent when it has one; without a parent it stays where Qt
        // puts it.
        move(owner->geometry().center() - rect().center());
    }
}

void CMyPropertySheet::OnOK() {
    // The flag is set before accept(), because accept() calls done(), which reads it.
    m_applyFrameRates = true;
    ApplySheetOk(m_main, m_main.m_adminEdits);
    accept();
}

void CMyPropertySheet::done(int result) {
    // The dialog closes first; the flag is then cleared, so a second call to done() does not apply
    // the rates twice.
    QDialog::done(result);
    if (!m_applyFrameRates) {
        return;
    }
    m_applyFrameRates = false;
    ApplyFrameRates(m_main, m_main.m_adminEdits);
}

}  // namespace dvr
