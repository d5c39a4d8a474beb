// The event log and the on-screen event list of the main window.
#include <QColor>
#include <QListWidget>

#include "dvr/core/event_log.h"
#include "dvr/shell/main_dialog.h"

namespace dvr {

namespace {
constexpr QRgb kEventHeaderColour = 0x38b6e8;
}  // namespace

void CDvrMainDlg::WriteLog(int kind, int channel, const std::string& text) const {
    m_eventLog.Write(kind, channel, text);
}

void CDvrMainDlg::AddEventLine(const std::string& header, const std::string& text) {
    m_eventList.Add(header, text);
    if (m_eventListBox == nullptr) {
        return;
    }
    m_eventListBox->clear();
    // Header lines (time and source) stand above their text lines in the skin's accent colour.
    bool headerLine = true;
    for (const std::string& line : m_eventList.Lines()) {
        auto* item = new QListWidgetItem(QString::fromStdString(line), m_eventListBox);
        item->setToolTip(item->text());
        if (headerLine) {
            item->setForeground(QColor(kEventHeaderColour));
        }
        headerLine = !headerLine;
    }
}

void CDvrMainDlg::LogEvent(int kind, int channel, const std::string& text) {
    WriteLog(kind, channel, text);
    const std::tm now = m_env.clock->LocalNow();
    AddEventLine(channel == 0 ? SystemEventHeader(now) : ChannelEventHeader(now, channel),
                 Blank(text));
}

}  // namespace dvr
