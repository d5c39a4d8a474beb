// A drop-down list of the installed scalable fonts, each name drawn in its own font. The
// list fills itself once the control exists; an owner may fill it again with FillFonts.
#pragma once

#include <QComboBox>
#include <QFont>
#include <QStringList>

namespace dvr {

// Families worth offering: scalable outlines only, and no symbol fonts (their names would
// be drawn as pictographs nobody can read).
QStringList ListableFontFamilies();
// The desktop's sans font as fontconfig resolves it, among the listable ones (empty when none).
QString DesktopSansFamily();

class CFontCombo : public QComboBox {
    Q_OBJECT
public:
    // With noFill the control neither fills nor draws its items in their own fonts.
    explicit CFontCombo(QWidget* parent = nullptr, bool noFill = false);

    void FillFonts();
    // The font an item is drawn in (the item's own copy).
    QFont ItemFont(int index) const;
    // The face of that name; the desktop's sans font when the name is not installed (the
    // first entry when even that is missing). Asked before the list fills, it waits for it.
    void SelectFace(const QString& family);

    static constexpr int kFontRole = Qt::UserRole + 1;

private:
    bool m_noFill;
    QString m_wanted;
};

}  // namespace dvr
