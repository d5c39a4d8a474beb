// The settings program's window: a fixed 670 x 409 frame without a close box, centred on the
// work area, holding the channel table read at start and the form on it.
#pragma once

#include <QWidget>
#include <memory>

#include "settings_app/channel_motion_table.h"
#include "settings_app/settings_editor.h"
#include "settings_app/settings_writer.h"
#include "settings_app/ui/trendlomark_doc.h"
#include "settings_app/ui/trendlomark_environment.h"

namespace trendlomark {

class CTrendlomarkView;

class CMainFrame : public QWidget {
    Q_OBJECT
public:
    explicit CMainFrame(TrendlomarkEnvironment& environment, QWidget* parent = nullptr);
    ~CMainFrame() override;

    CTrendlomarkView* View() const { return m_view; }
    ChannelMotionTable& Table() { return m_table; }
    SettingsWriter& Writer() { return *m_writer; }

    // Brings the window to the front (a second start of the program asks for it).
    void BringForward();

private:
    // The channel table from the settings file; values this program cannot use read as 0 (or
    // the list's default) and go to the day's log, once.
    void LoadSettings(const platform::ProfileFile& settings);

    TrendlomarkEnvironment& m_env;
    ChannelMotionTable m_table;
    std::unique_ptr<SettingsWriter> m_writer;
    std::unique_ptr<SettingsEditor> m_editor;
    CTrendlomarkDoc m_doc;
    CTrendlomarkView* m_view = nullptr;
};

}  // namespace trendlomark
