#include "dvr/shell/font_combo.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>

namespace dvr {

namespace {

// Draws each name in its own font: highlight colours for the selected item, window colours
// for the others, the name left-aligned with a small indent and vertically centred.
class FontItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& palette = option.palette;
        painter->save();
        painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
        painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
        if (index.isValid()) {
            const QVariant font = index.data(CFontCombo::kFontRole);
            if (font.canConvert<QFont>()) {
                painter->setFont(font.value<QFont>());
            }
            painter->drawText(option.rect.adjusted(3, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                              index.data(Qt::DisplayRole).toString());
        }
        painter->restore();
    }
};

}  // namespace

QStringList ListableFontFamilies() {
    QStringList families;
    for (const QString& family : QFontDatabase::families()) {
        if (!QFontDatabase::isSmoothlyScalable(family)) {
            continue;
        }
        if (QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol)) {
            continue;
        }
        families.append(family);
    }
    return families;
}

QString DesktopSansFamily() {
    // The desktop's own font first; fontconfig's match for "sans-serif" behind it.
    const QStringList listable = ListableFontFamilies();
    const QString general =
        QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
    if (listable.contains(general)) {
        return general;
    }
    QFont sans(QStringLiteral("sans-serif"));
    sans.setStyleHint(QFont::SansSerif);
    const QString matched = QFontInfo(sans).family();
    return listable.contains(matched) ? matched : QString();
}

CFontCombo::CFontCombo(QWidget* parent, bool noFill) : QComboBox(parent), m_noFill(noFill) {
    if (!m_noFill) {
        view()->setItemDelegate(new FontItemDelegate(this));
        // Filled once the control is up, so creating a page stays quick.
        QTimer::singleShot(0, this, [this] { FillFonts(); });
    }
}

void CFontCombo::FillFonts() {
    if (m_noFill) {
        return;
    }
    // The face shown stays chosen; one asked for before the list was there is chosen now.
    const QString keep = count() > 0 ? currentText() : m_wanted;
    clear();
    for (const QString& family : ListableFontFamilies()) {
        QFont font(family);
        font.setPointSize(10);
        addItem(family);
        setItemData(count() - 1, font, kFontRole);
    }
    if (!keep.isEmpty()) {
        SelectFace(keep);
    }
}

QFont CFontCombo::ItemFont(int index) const {
    return itemData(index, kFontRole).value<QFont>();
}

void CFontCombo::SelectFace(const QString& family) {
    m_wanted = family;
    int index = findText(family);
    if (index < 0) {
        index = findText(DesktopSansFamily());
    }
    setCurrentIndex(index >= 0 ? index : (count() > 0 ? 0 : -1));
}

}  // namespace dvr
