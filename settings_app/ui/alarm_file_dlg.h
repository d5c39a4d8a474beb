// The alarm file dialog: the user picks any wave file as the alarm sound, listens to it, and
// its full path is stored at once as [SIRENDIR] DIR.
#pragma once

#include <QDialog>
#include <string>

#include "settings_app/settings_editor.h"
#include "settings_app/ui/trendlomark_environment.h"

class QPushButton;

namespace dvr {
class CCaptionLabel;
}

namespace trendlomark {

class CAlarmFileDlg : public QDialog {
    Q_OBJECT
public:
    CAlarmFileDlg(TrendlomarkEnvironment& environment, SettingsEditor& editor,
                  QWidget* parent = nullptr);

    // Shows the stored path, or the program folder's "Ring.wav" when none is stored.
    void OnInitDialog();
    void OnSearch();
    void OnListen();

    const std::string& ChosenPath() const { return m_path; }
    bool Playing() const { return m_playing; }
    QWidget* Control(int id) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void ShowPath();

    TrendlomarkEnvironment& m_env;
    SettingsEditor& m_editor;
    std::string m_path;
    bool m_playing = false;
    dvr::CCaptionLabel* m_pathLabel = nullptr;
    QPushButton* m_listen = nullptr;
};

}  // namespace trendlomark
