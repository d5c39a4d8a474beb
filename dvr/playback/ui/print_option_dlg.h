// The "Print option" dialog of the event report: fonts, texts and page-number format on one
// page, the margins on the other.
#pragma once

#include <QDialog>
#include <string>

class QComboBox;
class QLineEdit;
class QSpinBox;
class QTabBar;
class QPrinter;

namespace dvr {

class CFontCombo;

// These are the settings the dialog edits. Once saved through the margin page, the margins stay
// within 0..300 millimetres.
struct PrintOptions {
    int marginLeft = 3;  // millimetres
    int marginTop = 3;
    int marginRight = 2;
    int marginBottom = 3;
    // Faces are stored as names. Save writes whatever name the font combo shows, whether or not
    // that font exists.
    std::string headerFace = "Arial";
    std::string bodyFace = "Times New Roman";
    std::string footerFace = "Arial";
    int headerSize = 12;  // points
    int bodySize = 12;
    int footerSize = 8;
    // These are empty by default. The header page's line edits show them and save them back
    // unchanged.
    std::string headerText;
    std::string footerText;
    // This is the text of the line edit beside the Page label in the contents group.
    std::string pageFormat;
};

class CPrintHeaderPage : public QWidget {
    Q_OBJECT
public:
    // Builds every widget as a child of this page. Qt's parent ownership deletes them, and the
    // pointers below are only references.
    CPrintHeaderPage(const PrintOptions& options, QWidget* parent);
    void Save(PrintOptions& options) const;

    CFontCombo* HeaderFont() const { return m_headerFont; }
    CFontCombo* BodyFont() const { return m_bodyFont; }
    CFontCombo* FooterFont() const { return m_footerFont; }
    QComboBox* BodySize() const { return m_bodySize; }
    QLineEdit* HeaderText() const { return m_headerText; }
    QLineEdit* PageFormat() const { return m_pageFormat; }

private:
    // None of these has an in-class initializer. The constructor assigns all nine.
    CFontCombo* m_headerFont;
    CFontCombo* m_bodyFont;
    CFontCombo* m_footerFont;
    QComboBox* m_headerSize;
    QComboBox* m_bodySize;
    QComboBox* m_footerSize;
    QLineEdit* m_headerText;
    QLineEdit* m_pageFormat;
    QLineEdit* m_footerText;
};

class CPrintMarginPage : public QWidget {
    Q_OBJECT
public:
    CPrintMarginPage(const PrintOptions& options, QWidget* parent);
    void Save(PrintOptions& options) const;
    QSpinBox* Top() const { return m_top; }

private:
    // All four spin boxes are created by the constructor with a range of 0 to 300 and the suffix "
    // mm".
    QSpinBox* m_top;
    QSpinBox* m_bottom;
    QSpinBox* m_left;
    QSpinBox* m_right;
};

class CPrintOptionDlg : public QDialog {
    Q_OBJECT
public:
    // The options are copied. The printer is not owned and may be null. If it is not null, it must
    // outlive any use of the settings button.
    CPrintOptionDlg(const PrintOptions& options, QPrinter* printer, QWidget* parent = nullptr);

    void OnTabChange(int tab);
    void OnPrintSetting();
    void accept() override;  // OnOK: both pages saved

    const PrintOptions& Options() const { return m_options; }
    CPrintHeaderPage* HeaderPage() const { return m_headerPage; }
    CPrintMarginPage* MarginPage() const { return m_marginPage; }
    QTabBar* Tabs() const { return m_tabs; }

private:
    // This starts as a copy of the options passed in and changes only in accept.
    PrintOptions m_options;
    // May be null. If so, OnPrintSetting does nothing.
    QPrinter* m_printer;
    QTabBar* m_tabs;
    CPrintHeaderPage* m_headerPage;
    CPrintMarginPage* m_marginPage;
};

}  // namespace dvr
