// The "Service" page of the administration sheet: how many web viewers may watch and for how
// long (put in force by the sheet's OK), the signed-in web viewers with a way to disconnect
// one, and the added SMS/VMS service's switch, which takes effect at the next start: switching
// it stores the choice and closes the program.
#pragma once

#include <QWidget>
#include <string>

#include "dvr/admin/admin_values.h"

class QComboBox;
class QRadioButton;
class QTableWidget;

namespace dvr {

class CColorLabel;
class CDvrMainDlg;

class CMyPropertyPage1 : public QWidget {
    Q_OBJECT
public:
    CMyPropertyPage1(CDvrMainDlg& main, AdminEdits& edits, QWidget* parent = nullptr);

    QWidget* Control(int id) const;
    QTableWidget* ViewerList() const { return m_viewers; }
    const std::string& ServiceValue() const { return m_service; }

    void OnMaxViewers(int index);
    void OnTimeLimit(int index);
    void OnServiceOn();
    void OnServiceOff();
    void OnDisconnect();

private:
    void BuildControls();
    void LoadService();
    void ShowService();
    void FillViewers();
    bool RefusedWhileViewerOnLine();
    void Switch(const std::string& value);
    bool ApplyAddedService();

    CDvrMainDlg& m_main;
    AdminEdits& m_edits;
    std::string m_service;  // "1" in use, "2" not, empty when it could not be read
    QRadioButton* m_on = nullptr;
    QRadioButton* m_off = nullptr;
    CColorLabel* m_onLabel = nullptr;
    CColorLabel* m_offLabel = nullptr;
    QComboBox* m_maxViewers = nullptr;
    QComboBox* m_timeLimit = nullptr;
    QTableWidget* m_viewers = nullptr;
};

}  // namespace dvr
