/*
 * Builds the program's main window and the state behind the form, in a fixed order. First the
 * registry is made private. Then the settings file is read into the channel table, and each
 * unusable value is logged. Next come the writer and then the editor over that table. Only after
 * that is the view made, sized and centred, and last of all filled by OnInitialUpdate.
 */
#include "settings_app/ui/main_frame.h"

#include <QApplication>
#include <QScreen>

#include "dvr/core/event_log.h"
#include "dvr/core/registry_privacy.h"
#include "platform/clock.h"
#include "platform/strings.h"
#include "platform/ui/window_forward.h"
#include "settings_app/common_page_lists.h"
#include "settings_app/string_ids.h"
#include "settings_app/ui/form_layout.h"
#include "settings_app/ui/trendlomark_view.h"

namespace trendlomark {

CMainFrame::CMainFrame(TrendlomarkEnvironment& environment, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_env(environment) {
    setObjectName("CMainFrame");
    setWindowTitle(QString::fromStdString(platform::Strings::Get(IDS_ALARM_SETTINGS)));
    // Before anything is read from the registry, as the recorder does.
    dvr::MakeRegistryPrivate(m_env.registry,
                             dvr::EventLogWriter(m_env.programFolder, platform::SystemClock()),
                             platform::Strings::Get(IDS_REGISTRY_MADE_PRIVATE),
                             platform::Strings::Get(IDS_REGISTRY_NOT_PRIVATE));
    const std::string settingsPath = m_env.programFolder + kSettingsFileName;
    LoadSettings(platform::ProfileFile(settingsPath));
    // The undo copy is made before the form can change anything.
    m_writer =
        std::make_unique<SettingsWriter>(settingsPath, m_env.programFolder + kUndoCopyFileName);
    // The editor keeps references to m_writer and m_table, so both must exist first; LoadSettings
    // has already put the file's values into m_table.
    m_editor = std::make_unique<SettingsEditor>(*m_writer, m_table);
    m_view = new CTrendlomarkView(m_env, *m_editor, m_doc, this);
    m_view->move(0, 0);
    setFixedSize(kFormWidth, kFormHeight);
    // The frame is centred on the work area with integer halves: a 1920 x 1040 area at (0, 0) puts
    // it at (625, 316). With no primary screen the window keeps its default place.
    if (const QScreen* screen = QApplication::primaryScreen()) {
        const QRect work = screen->availableGeometry();
        move(work.x() + work.width() / 2 - kFormWidth / 2,
             work.y() + work.height() / 2 - kFormHeight / 2);
    }
    // This runs last, so the view fills its tabs and lists with the editor ready and the frame
    // already sized.
    m_view->OnInitialUpdate();
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::LoadSettings(const platform::ProfileFile& settings) {
    std::vector<std::string> replaced;
    m_table = LoadChannelMotionTable(settings, &replaced);
    // The common page reads its keys each time it is shown; what it cannot use is told once.
    ReadCommonPage(settings, &replaced);
    const dvr::EventLogWriter log(m_env.programFolder, platform::SystemClock());
    // Each replaced setting gets its own log line, written after both the channel table and the
    // common page have been read.
    for (const std::string& setting : replaced) {
        log.Write(dvr::kEventSystem, 0,
                  dvr::Blank(platform::Strings::Get(IDS_SETTING_REPLACED) + ": " + setting));
    }
}

void CMainFrame::BringForward() {
    platform::ui::BringForward(this);
}

}  // namespace trendlomark
