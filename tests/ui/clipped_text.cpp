/*
 * Walks every child of a window that is visible within it and measures each text against the room
 * it is drawn in, collecting one description for each text that does not fit. ClippedTexts picks a
 * check by widget kind: labels, buttons, list headings and cells have their own helpers, and group
 * titles and tab bars are checked inline. Every check appends to one shared vector of strings
 * built by Describe. ExpectNothingCut shows the window, pumps events so the layouts settle, saves
 * a picture, then turns each description into a test failure. ScopedLanguage switches the global
 * language and puts the previous one back when it is destroyed.
 */
#include "tests/ui/clipped_text.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTextDocument>
#include <QTreeWidget>
#include <algorithm>

namespace testing_support {

namespace {

// Strips mnemonic marks the way they are drawn. A doubled && is first shielded as \x01 so that
// removing single ampersands cannot eat it, then restored as one literal ampersand, so "Save &&
// E&xit" becomes "Save & Exit".
QString Plain(QString text) {
    // The mnemonic marks are not drawn.
    text.replace("&&", "\x01");
    text.remove('&');
    text.replace("\x01", "&");
    return text;
}

// Multi-line text fits when its longest line fits, so the widest line is the width it needs; an
// empty string splits into one empty line and gives 0.
int LinesWidth(const QFontMetrics& metrics, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split('\n')) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    return widest;
}

// The object name identifies the widget, with the class name used when no name was set, so two
// unnamed widgets of one class produce the same prefix.
std::string Describe(const QWidget& widget, const QString& what, const QString& text, int needs,
                     int has) {
    const QString name = widget.objectName().isEmpty() ? QString(widget.metaObject()->className())
                                                       : widget.objectName();
    return (what + " " + name + " \"" + text + "\" needs " + QString::number(needs) + " has " +
            QString::number(has))
        .toStdString();
}

// Rich text is skipped because its drawn size is not the font metrics of the raw markup; AutoText
// counts as rich whenever Qt would render it that way.
void CheckLabel(const QLabel& label, std::vector<std::string>& cut) {
    if (label.text().isEmpty() || label.textFormat() == Qt::RichText ||
        (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()))) {
        return;
    }
    // The contents rect already leaves out the frame, and the label's own margin is then taken off
    // each of the four sides.
    const QRect room = label.contentsRect().adjusted(label.margin(), label.margin(),
                                                     -label.margin(), -label.margin());
    const QFontMetrics metrics(label.font());
    const QString text = label.text();
    // A wrapped label can spread over more lines, so only its height can be cut: the height it
    // would need at its current width is compared with its actual height, and width is not checked
    // at all.
    if (label.wordWrap()) {
        const int needs = label.heightForWidth(label.width());
        if (needs > label.height()) {
            cut.push_back(Describe(label, "label height", text, needs, label.height()));
        }
        return;
    }
    // An unwrapped label is checked for width and for height separately, so one label can produce
    // two entries.
    const int needs = LinesWidth(metrics, text);
    if (needs > room.width()) {
        cut.push_back(Describe(label, "label", text, needs, room.width()));
    }
    // The height the text is drawn in, fallback fonts for other scripts included.
    const int height = metrics.boundingRect(QRect(0, 0, 100000, 100000), 0, text).height();
    if (height > room.height()) {
        cut.push_back(Describe(label, "label height", text, height, room.height()));
    }
}

// The text is measured without mnemonic marks, but the style option gets the raw text as the
// button itself would, so the style computes the same contents rect it paints into.
void CheckButton(const QAbstractButton& button, std::vector<std::string>& cut) {
    const QString text = Plain(button.text());
    if (text.isEmpty()) {
        return;
    }
    const QFontMetrics metrics(button.font());
    int needs = LinesWidth(metrics, text);
    // The room the style draws the text in.
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    QStyle::SubElement contents;
    if (qobject_cast<const QPushButton*>(&button) != nullptr) {
        contents = QStyle::SE_PushButtonContents;
        // A push button's icon sits beside its text, so the icon width plus a 4-pixel gap is
        // added: a 16-pixel icon and 60 pixels of text need 80.
        if (!button.icon().isNull()) {
            needs += button.iconSize().width() + 4;
        }
    } else if (qobject_cast<const QCheckBox*>(&button) != nullptr) {
        contents = QStyle::SE_CheckBoxContents;
    } else if (qobject_cast<const QRadioButton*>(&button) != nullptr) {
        contents = QStyle::SE_RadioButtonContents;
    } else {
        return;  // drawn buttons of the skin draw their own pictures
    }
    // Only width is compared; a button's height is never checked.
    const int has = button.style()->subElementRect(contents, &option, &button).width();
    if (needs > has) {
        cut.push_back(Describe(button, "button", text, needs, has));
    }
}

// Titles come from the model rather than the header, and hidden or empty sections are skipped. A
// section needs its text plus the header margin on both sides, and the sorted section also needs
// the sort mark and one more margin.
void CheckHeader(const QHeaderView& header, const QAbstractItemModel& model,
                 std::vector<std::string>& cut) {
    const QFontMetrics metrics(header.font());
    const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
    const Qt::Orientation orientation = header.orientation();
    for (int section = 0; section < header.count(); ++section) {
        if (header.isSectionHidden(section)) {
            continue;
        }
        const QString text = model.headerData(section, orientation).toString();
        if (text.isEmpty()) {
            continue;
        }
        int needs = LinesWidth(metrics, text) + 2 * margin;
        if (header.isSortIndicatorShown() && header.sortIndicatorSection() == section) {
            needs +=
                header.style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, &header) + margin;
        }
        // A horizontal header gives each section its own width, while the sections of a vertical
        // header all share the header's width.
        const int has =
            orientation == Qt::Horizontal ? header.sectionSize(section) : header.width();
        if (needs > has) {
            cut.push_back(Describe(header, "heading", text, needs, has));
        }
    }
}

// Only the first 200 rows are measured, and cells whose visual rect is empty are skipped.
void CheckCells(const QAbstractItemView& view, std::vector<std::string>& cut) {
    const QAbstractItemModel* model = view.model();
    if (model == nullptr) {
        return;
    }
    const QFontMetrics metrics(view.font());
    for (int row = 0; row < std::min(model->rowCount(), 200); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            const QString text = index.data().toString();
            const QRect cell = view.visualRect(index);
            if (text.isEmpty() || cell.isEmpty()) {
                continue;
            }
            // The text needs the focus frame's horizontal margin plus one pixel on each side.
            int needs =
                LinesWidth(metrics, text) +
                2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1);
            // A decoration adds the view's icon width and a 4-pixel gap, or 20 pixels when the
            // view's icon size is not valid.
            if (!index.data(Qt::DecorationRole).isNull()) {
                needs += view.iconSize().isValid() ? view.iconSize().width() + 4 : 20;
            }
            if (needs > cell.width()) {
                cut.push_back(Describe(view, "cell", text, needs, cell.width()));
            }
            // Height allows 2 pixels of slack: two lines at a spacing of 15 need 30, which passes
            // in a 28-pixel cell but fails in a 27-pixel one.
            const int lines = int(text.count('\n')) + 1;
            if (lines * metrics.lineSpacing() > cell.height() + 2) {
                cut.push_back(Describe(view, "cell height", text, lines * metrics.lineSpacing(),
                                       cell.height()));
            }
        }
    }
}

}  // namespace

// The current language is captured before switching so that the destructor can restore it.
ScopedLanguage::ScopedLanguage(platform::Language language)
    : previous_(platform::Strings::CurrentLanguage()) {
    platform::Strings::SetLanguage(language);
}

ScopedLanguage::~ScopedLanguage() {
    platform::Strings::SetLanguage(previous_);
}

std::string LanguageName(platform::Language language) {
    switch (language) {
        case platform::Language::English:
            return "English";
        case platform::Language::Korean:
            return "Korean";
        case platform::Language::Japanese:
            return "Japanese";
    }
    return "";
}

// Showing the window and pumping events first lets the layouts assign geometry, because every
// check reads the sizes and visibility as laid out.
void ExpectNothingCut(QWidget& window, const std::string& name) {
    window.show();
    QCoreApplication::processEvents();
    // A picture of what was checked, named for the window and the language.
    const QString folder = QCoreApplication::applicationDirPath() + "/../screenshots/text_fit";
    QDir().mkpath(folder);
    QString file =
        QString::fromStdString(name + "_" + LanguageName(platform::Strings::CurrentLanguage()));
    // Each run of characters other than ASCII letters, digits and underscores becomes a single
    // underscore, so "print options tab 2" in Korean is saved as print_options_tab_2_Korean.png.
    file.replace(QRegularExpression("[^A-Za-z0-9_]+"), "_");
    window.grab().save(folder + "/" + file + ".png");
    // Every cut text is reported as its own failure, and the test goes on rather than stopping at
    // the first one.
    for (const std::string& cut : ClippedTexts(window)) {
        ADD_FAILURE() << name << ": " << cut;
    }
}

// findChildren searches recursively, so nested widgets are included. Visibility is judged relative
// to the window, so widgets on a tab page that is not current are skipped even before the window
// is shown.
std::vector<std::string> ClippedTexts(const QWidget& window) {
    std::vector<std::string> cut;
    for (const QWidget* widget : window.findChildren<const QWidget*>()) {
        if (!widget->isVisibleTo(&window)) {
            continue;
        }
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            CheckLabel(*label, cut);
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            CheckButton(*button, cut);
        } else if (const auto* box = qobject_cast<const QGroupBox*>(widget)) {
            // A group title needs its plain text width plus a 16-pixel allowance; a box with an
            // empty title is never reported.
            const int needs = QFontMetrics(box->font()).horizontalAdvance(Plain(box->title())) + 16;
            if (!box->title().isEmpty() && needs > box->width()) {
                cut.push_back(Describe(*box, "group", box->title(), needs, box->width()));
            }
        } else if (const auto* tabs = qobject_cast<const QTabBar*>(widget)) {
            const QFontMetrics metrics(tabs->font());
            for (int i = 0; i < tabs->count(); ++i) {
                const int needs = metrics.horizontalAdvance(Plain(tabs->tabText(i))) + 8;
                // A tab also counts as cut when its rectangle reaches past the right edge of the
                // bar, even if the tab is wide enough for its text.
                if (needs > tabs->tabRect(i).width() || tabs->tabRect(i).right() >= tabs->width()) {
                    cut.push_back(
                        Describe(*tabs, "tab", tabs->tabText(i), needs, tabs->tabRect(i).width()));
                }
            }
        } else if (const auto* view = qobject_cast<const QAbstractItemView*>(widget)) {
            // Trees have their heading checked only when it is shown, and tables check each header
            // by its own visibility; any other item view has only its cells checked.
            if (const auto* tree = qobject_cast<const QTreeView*>(view)) {
                if (!tree->isHeaderHidden()) {
                    CheckHeader(*tree->header(), *view->model(), cut);
                }
            } else if (const auto* table = qobject_cast<const QTableView*>(view)) {
                if (table->horizontalHeader()->isVisible()) {
                    CheckHeader(*table->horizontalHeader(), *view->model(), cut);
                }
                if (table->verticalHeader()->isVisible()) {
                    CheckHeader(*table->verticalHeader(), *view->model(), cut);
                }
            }
            CheckCells(*view, cut);
            // A horizontal scroll bar that is visible means the columns do not fit the view. It is
            // reported with the scroll range as the width needed and 0 as the room.
            if (view->horizontalScrollBar()->isVisibleTo(&window)) {
                cut.push_back(
                    Describe(*view, "scroll bar", "", view->horizontalScrollBar()->maximum(), 0));
            }
        }
    }
    return cut;
}

}  // namespace testing_support
