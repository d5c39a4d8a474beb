/*
 * Builds the About box: the translated application name as its title, a fixed label and one OK
 * button that accepts the dialog.
 */
#include "dvr/shell/about_dlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "dvr/core/string_ids.h"
#include "platform/strings.h"

namespace dvr {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromStdString(platform::Strings::Get(IDS_APP_NAME)));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("VEXO DVR\nKeldo Zirazer Co.,Ltd."));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

}  // namespace dvr
