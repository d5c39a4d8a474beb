// The pictures of the player and its small dialogs, drawn here rather than loaded: the
// background of the player and the three-look strips (normal, pressed, hover) of its hover
// buttons, each drawn for the size its control has.
#pragma once

#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>
#include <vector>

namespace dvr {

enum class ButtonGlyph { Text, Play, Pause, Stop, Older, Newer, Still, Calendar, Close };

// Three frames side by side, each frame.width() wide.
QPixmap DrawButtonStrip(QSize frame, ButtonGlyph glyph, const QString& text = {});

// A dark background of the given size with sunken panels and light strips (under labels
// written in dark colours) at the given places.
QPixmap DrawPanelBackground(QSize size, const std::vector<QRect>& panels,
                            const std::vector<QRect>& lightStrips = {});

}  // namespace dvr
