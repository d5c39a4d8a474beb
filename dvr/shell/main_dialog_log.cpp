// The event log and the on-screen event list of the main window.
#include <QListWidget>

#include "dvr/shell/main_dialog.h"

namespace dvr {

void CDvrMainDlg::WriteLog(int kind, int channel, const std::string& text) const {
    m_eventLog.Write(kind, channel, text);
}

void CDvrMainDlg::AddEventLine(const std::string& header, const std::string& text) {
    m_eventList.Add(header, text);
    if (m_eventListBox == nullptr) {
        return;
    }
    m_eventListBox->clear();
    for (const std::string& line : m_eventList.Lines()) {
        m_eventListBox->addItem(QString::fromStdString(line));
    }
}

}  // namespace dvr
