/*
 * Builds the print option dialog, in which a tab bar switches between two pages: three font groups
 * with their text lines (preface, contents, concluding), and four margin spin boxes beside a drawn
 * sample page. Each page fills its widgets from a PrintOptions in its constructor and writes them
 * back through Save. The dialog keeps its own copy of the options, and only accept runs both Saves
 * into that copy, so leaving by Exit keeps Options() as it was passed in. The settings button
 * opens the page setup for the printer given, if there is one. Every widget is placed by fixed
 * geometry.
 */
#include "dvr/playback/ui/print_option_dlg.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>

#include "dvr/core/string_ids.h"
#include "dvr/shell/font_combo.h"
#include "platform/strings.h"

namespace dvr {

namespace {

// These are the sizes offered by every size combo. The combos are not editable, so Save can only
// read back one of these values.
constexpr int kSizes[] = {6, 8, 9, 10, 11, 12, 14, 16, 18, 20, 22};
// This is the upper bound of every margin spin box, in millimetres. QSpinBox clamps a larger
// stored margin to it in setValue.
constexpr int kMaxMargin = 300;

// Looks up the string for an id and converts it with fromStdString, which reads it as UTF-8.
QString Text(int id) {
    return QString::fromStdString(platform::Strings::Get(id));
}

QComboBox* SizeCombo(int size, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    for (int value : kSizes) {
        combo->addItem(QString::number(value));
    }
    // On a non-editable combo, text that matches no item leaves the first entry, 6, selected. Save
    // would then store 6.
    combo->setCurrentText(QString::number(size));
    return combo;
}

// The picture beside the margins: a page with its printable part.
class MarginPicture : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The page is the widget inset 10 px at the sides and 4 px at top and bottom, and the dashed
    // rectangle 12 px inside it marks the printable part. Example: the 140x170 size set by the
    // margin page gives a page from x 10 to 129 and y 4 to 165. Text lines are then drawn at y 24,
    // 32, …, 144, which is 16 lines.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect page = rect().adjusted(10, 4, -10, -4);
        painter.fillRect(page, Qt::white);
        painter.setPen(Qt::darkGray);
        painter.drawRect(page);
        painter.setPen(QPen(Qt::gray, 1, Qt::DashLine));
        painter.drawRect(page.adjusted(12, 12, -12, -12));
        for (int y = page.top() + 20; y < page.bottom() - 16; y += 8) {
            painter.drawLine(page.left() + 16, y, page.right() - 16, y);
        }
    }
};

}  // namespace

// Each group is a titled box 368x78 holding a face combo and a size combo on its first row and a
// line edit on its second row at y 48. Each line edit ends at x 360. The boxes sit at tops 4, 86
// and 168, leaving 4 px between them. In the contents box the edit starts at x 70, so it is 290
// wide, to leave room for the Page label.
CPrintHeaderPage::CPrintHeaderPage(const PrintOptions& options, QWidget* parent) : QWidget(parent) {
    // A group of a font, its size, and a text line under them.
    struct Group {
        QGroupBox* box;
        CFontCombo* face;
        QComboBox* size;
    };
    const auto group = [this](int titleId, int top, const char* faceId, const std::string& face,
                              const char* sizeId, int size) {
        auto* box = new QGroupBox(Text(titleId), this);
        box->setGeometry(6, top, 368, 78);
        auto* faces = new CFontCombo(box);
        faces->setObjectName(faceId);
        faces->setGeometry(8, 20, 250, 24);
        faces->SelectFace(QString::fromStdString(face));
        QComboBox* sizes = SizeCombo(size, box);
        sizes->setObjectName(sizeId);
        sizes->setGeometry(264, 20, 96, 24);
        return Group{box, faces, sizes};
    };
    const auto line = [](QGroupBox* box, const char* id, const std::string& text, int left) {
        auto* edit = new QLineEdit(QString::fromStdString(text), box);
        edit->setObjectName(id);
        edit->setGeometry(left, 48, 360 - left, 24);
        return edit;
    };
    const Group preface =
        group(IDS_DLG_PREFACE, 4, "1168", options.headerFace, "1169", options.headerSize);
    m_headerFont = preface.face;
    m_headerSize = preface.size;
    m_headerText = line(preface.box, "1170", options.headerText, 8);
    const Group contents =
        group(IDS_DLG_CONTENTS, 86, "1171", options.bodyFace, "1172", options.bodySize);
    m_bodyFont = contents.face;
    m_bodySize = contents.size;
    auto* pageLabel = new QLabel(Text(IDS_DLG_PAGE), contents.box);
    pageLabel->setGeometry(8, 48, 60, 24);
    m_pageFormat = line(contents.box, "1173", options.pageFormat, 70);
    const Group concluding =
        group(IDS_DLG_CONCLUDING, 168, "1174", options.footerFace, "1175", options.footerSize);
    m_footerFont = concluding.face;
    m_footerSize = concluding.size;
    m_footerText = line(concluding.box, "1176", options.footerText, 8);
}

// A face is stored as whatever text its font combo shows. A size is that combo's text passed
// through toInt.
void CPrintHeaderPage::Save(PrintOptions& options) const {
    options.headerFace = m_headerFont->currentText().toStdString();
    options.bodyFace = m_bodyFont->currentText().toStdString();
    options.footerFace = m_footerFont->currentText().toStdString();
    options.headerSize = m_headerSize->currentText().toInt();
    options.bodySize = m_bodySize->currentText().toInt();
    options.footerSize = m_footerSize->currentText().toInt();
    options.headerText = m_headerText->text().toStdString();
    options.pageFormat = m_pageFormat->text().toStdString();
    options.footerText = m_footerText->text().toStdString();
}

// The label sits at x 12 and the spin box at x 104. Rows start at y 20 and are 36 px apart (20,
// 56, 92, 128). The picture at x 220 is drawn the same way whatever the values are.
CPrintMarginPage::CPrintMarginPage(const PrintOptions& options, QWidget* parent) : QWidget(parent) {
    const auto margin = [this](int labelId, const char* id, int value, int top) {
        auto* label = new QLabel(Text(labelId), this);
        label->setGeometry(12, top, 90, 24);
        auto* spin = new QSpinBox(this);
        spin->setObjectName(id);
        spin->setRange(0, kMaxMargin);
        spin->setValue(value);
        spin->setSuffix(" mm");
        spin->setGeometry(104, top, 90, 24);
        return spin;
    };
    m_top = margin(IDS_DLG_MARGIN_TOP, "1172", options.marginTop, 20);
    m_bottom = margin(IDS_DLG_MARGIN_BOTTOM, "1173", options.marginBottom, 56);
    m_left = margin(IDS_DLG_MARGIN_LEFT, "1175", options.marginLeft, 92);
    m_right = margin(IDS_DLG_MARGIN_RIGHT, "1177", options.marginRight, 128);
    auto* picture = new MarginPicture(this);
    picture->setGeometry(220, 12, 140, 170);
}

void CPrintMarginPage::Save(PrintOptions& options) const {
    // Each value comes straight from its spin box, so it lies between 0 and kMaxMargin
    // millimetres.
    options.marginTop = m_top->value();
    options.marginBottom = m_bottom->value();
    options.marginLeft = m_left->value();
    options.marginRight = m_right->value();
}

// Both pages take the same rectangle under the tab bar. Only which page is visible tells them
// apart. Print is the default button, so Enter accepts, and Exit rejects.
CPrintOptionDlg::CPrintOptionDlg(const PrintOptions& options, QPrinter* printer, QWidget* parent)
    : QDialog(parent), m_options(options), m_printer(printer) {
    setObjectName("211");
    setWindowTitle(Text(IDS_DLG_PRINT_OPTION));
    setFixedSize(400, 340);
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName("1105");
    m_tabs->setGeometry(10, 8, 380, 26);
    // Without expanding, the tabs stay as wide as their text instead of stretching across the 380
    // px bar.
    m_tabs->setExpanding(false);
    m_tabs->addTab(Text(IDS_DLG_HEADERS_AND_FONTS));
    m_tabs->addTab(Text(IDS_DLG_MARGINS));
    m_headerPage = new CPrintHeaderPage(options, this);
    m_headerPage->setGeometry(10, 34, 380, 252);
    m_marginPage = new CPrintMarginPage(options, this);
    m_marginPage->setGeometry(10, 34, 380, 252);
    // Tab 0 becomes current with the first addTab, but no handler is connected yet. The margin
    // page is therefore hidden here by hand so that it matches.
    m_marginPage->hide();
    auto* print = new QPushButton(Text(IDS_DLG_PRINT_BUTTON), this);
    print->setObjectName("1");
    print->setGeometry(40, 296, 100, 30);
    print->setDefault(true);
    auto* setting = new QPushButton(Text(IDS_DLG_PRINT_SETTING), this);
    setting->setObjectName("1154");
    setting->setGeometry(150, 296, 100, 30);
    auto* exit = new QPushButton(Text(IDS_DLG_PRINT_EXIT), this);
    exit->setObjectName("2");
    exit->setGeometry(260, 296, 100, 30);
    // This is connected after both tabs exist, so the currentChanged from the first addTab never
    // reaches OnTabChange.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) { OnTabChange(tab); });
    connect(print, &QPushButton::clicked, this, [this] { accept(); });
    connect(setting, &QPushButton::clicked, this, [this] { OnPrintSetting(); });
    connect(exit, &QPushButton::clicked, this, [this] { reject(); });
}

// Tab 0 shows the header page and tab 1 the margin page. Any other index hides both pages.
void CPrintOptionDlg::OnTabChange(int tab) {
    m_headerPage->setVisible(tab == 0);
    m_marginPage->setVisible(tab == 1);
}

// With no printer the button does nothing. Settings confirmed in the page setup go into the
// printer object itself. They stay there whether or not this dialog is accepted later.
void CPrintOptionDlg::OnPrintSetting() {
    if (m_printer != nullptr) {
        QPageSetupDialog setup(m_printer, this);
        setup.exec();
    }
}

// The margin page is saved even if its tab was never opened, which writes back the values it was
// built with.
void CPrintOptionDlg::accept() {
    m_headerPage->Save(m_options);
    m_marginPage->Save(m_options);
    QDialog::accept();
}

}  // namespace dvr
