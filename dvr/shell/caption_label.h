// A label that paints its own text with its parent's font, cutting a too long text with an
// ellipsis: in the middle of a path (the file name stays) or at its end.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

namespace dvr {

using TextWidth = std::function<int(const QString&)>;

// The text unchanged when it fits; else its beginning followed by "...".
QString ElideEnd(const QString& text, int width, const TextWidth& measure);
// The text unchanged when it fits; else as much of its beginning as fits, "...", and the
// last path component with its separator (/ or \). When even "..." and the last component
// do not fit, that is cut at its end.
QString ElidePath(const QString& text, int width, const TextWidth& measure);

class CCaptionLabel : public QWidget {
    Q_OBJECT
public:
    // format: Qt alignment flags; ellipsisMode > 0 cuts paths in the middle, else at the end.
    explicit CCaptionLabel(int format = Qt::AlignLeft | Qt::AlignVCenter, int ellipsisMode = 0,
                           QWidget* parent = nullptr);

    void SetText(const QString& text);
    QString Text() const { return m_text; }
    // What the label shows in its current width.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_format;
    int m_ellipsisMode;
    QString m_text;
};

}  // namespace dvr
