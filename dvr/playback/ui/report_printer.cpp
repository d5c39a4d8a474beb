#include "dvr/playback/ui/report_printer.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QHeaderView>
#include <QPainter>
#include <QPrinter>
#include <QRawFont>
#include <QSet>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "dvr/core/string_ids.h"
#include "dvr/playback/ui/cjk_print_font.h"
#include "dvr/shell/fit_columns.h"
#include "platform/message_box.h"
#include "platform/strings.h"

namespace dvr {

namespace {

constexpr int kLineRoom = 4;         // device units added to the body and header lines, at least
constexpr int kLineRoomPart = 5;     // a line's room: a fifth of its text's height
constexpr int kCellPadding = 6;      // device units between a rule and its text, at least
constexpr int kCellPaddingPart = 4;  // else a quarter of the body font's height
constexpr int kMaxTitle = 128;
// The texts measured once per cell width; past them each further text is measured anew.
constexpr qsizetype kKnownTexts = qsizetype(1) << 16;

// The room a line of text keeps to the rules around it: a fifth of its height, at least
// kLineRoom.
int LineRoom(qreal lineHeight) {
    return std::max(kLineRoom, int(lineHeight) / kLineRoomPart);
}

int MillimetresToDevice(int mm, int dpi) {
    return int(mm * dpi / 25.4 + 0.5);
}

// A cell's text breaks between words, or anywhere in a word wider than the cell, so nothing of
// it is lost.
QTextOption CellTextOption(int alignment) {
    QTextOption option(Qt::Alignment(alignment) | Qt::AlignVCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// The lines text takes in a cell width wide, and the height of its tallest line (fallback fonts
// for letters the font lacks included). Asked for, also the lowest point its letters' ink
// reaches below the top of its first line: a CJK font's letters may reach below its lines.
struct WrappedText {
    int lines = 0;
    qreal lineHeight = 0;
    qreal inkBottom = 0;
};

WrappedText WrapText(const QString& text, const QFont& font, QPaintDevice* device, int width,
                     bool measureInk = false) {
    WrappedText wrapped;
    if (text.isEmpty() || width <= 0) {
        return wrapped;
    }
    QTextLayout layout(text, font, device);
    layout.setTextOption(CellTextOption(Qt::AlignLeft));
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++wrapped.lines;
        wrapped.lineHeight = std::max(wrapped.lineHeight, line.height());
    }
    layout.endLayout();
    wrapped.inkBottom = y;
    if (measureInk) {
        for (const QGlyphRun& run : layout.glyphRuns()) {
            const QRawFont raw = run.rawFont();
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
                wrapped.inkBottom = std::max(
                    wrapped.inkBottom, positions[i].y() + raw.boundingRect(glyphs[i]).bottom());
            }
        }
    }
    return wrapped;
}

// Measures the cells of a font. A text of the font's own printable letters narrower than its
// cell takes one line, as high as every such line: found without laying the text out, which
// for a list of millions of rows is what printing would otherwise spend minutes on.
class CellMeasure {
public:
    CellMeasure(const QFont& font, QPaintDevice* device)
        : font_(font), device_(device), metrics_(font, device), raw_(QRawFont::fromFont(font)) {}

    WrappedText Wrap(const QString& text, int width, bool layOutEvery) {
        if (layOutEvery) {
            return WrapText(text, font_, device_, width);
        }
        // A text met before in a cell as wide is measured once (a log repeats its events).
        QHash<QString, WrappedText>& known = known_[width];
        if (const auto found = known.constFind(text); found != known.constEnd()) {
            return *found;
        }
        WrappedText wrapped;
        if (!OneLine(text, width)) {
            wrapped = WrapText(text, font_, device_, width);
        } else {
            if (oneLineHeight_ < 0) {
                oneLineHeight_ = WrapText(text, font_, device_, width).lineHeight;
            }
            wrapped = {1, oneLineHeight_};
        }
        if (known.size() < kKnownTexts) {
            known.insert(text, wrapped);
        }
        return wrapped;
    }

    // With a pixel to spare, so that rounding never decides it.
    bool OneLine(const QString& text, int width) {
        if (text.isEmpty() || width <= 0) {
            return false;
        }
        for (const QChar c : text) {
            if (!OwnLetter(c)) {
                return false;
            }
        }
        return metrics_.horizontalAdvance(text) + 1 < width;
    }

private:
    // Printable and drawn by the font itself: no fallback font with a height of its own, no
    // control or format character that the layout treats apart.
    bool OwnLetter(QChar c) {
        uint8_t& known = own_[c.unicode()];
        if (known == 0) {
            known = c.isPrint() && raw_.supportsCharacter(c) ? 1 : 2;
        }
        return known == 1;
    }

    QFont font_;
    QPaintDevice* device_;
    QFontMetricsF metrics_;
    QRawFont raw_;
    std::vector<uint8_t> own_ = std::vector<uint8_t>(0x10000, 0);  // 0 unknown, 1 own, 2 not
    std::unordered_map<int, QHash<QString, WrappedText>> known_;   // by the cell's width
    qreal oneLineHeight_ = -1;
};

// The text that fits lines lines of a cell, ended with "..." when it had to be cut.
QString FitLines(const QString& text, CellMeasure& cells, const QFont& font, QPaintDevice* device,
                 int width, int lines) {
    if (lines >= 1 && cells.OneLine(text, width)) {
        return text;
    }
    if (WrapText(text, font, device, width).lines <= lines) {
        return text;
    }
    int low = 0;
    int high = int(text.size());
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (WrapText(text.left(middle) + "...", font, device, width).lines <= lines) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return text.left(low) + "...";
}

// The font a face of the options prints the report's texts in, drawing each character with the
// glyph the font maps it to. A PDF names a glyph's character from that map alone; the glyphs
// the shaper may put in their place have none (on a Korean desktop it gives a CJK font's colon,
// comma and full stop their Korean forms), and such text would not copy or search.
QFont PrintFont(const std::string& face, int size, const QString& printed) {
    QFont font(QString::fromStdString(face), size);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return CjkPrintFont(font, printed);
}

// A model's alignment, given as a number or as flags.
int AlignmentOf(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<Qt::Alignment>()) {
        return int(value.value<Qt::Alignment>());
    }
    return value.toInt();
}

int TextAlignment(int alignment) {
    if (alignment & Qt::AlignHCenter) {
        return Qt::AlignHCenter;
    }
    if (alignment & Qt::AlignRight) {
        return Qt::AlignRight;
    }
    return Qt::AlignLeft;
}

}  // namespace

CReportPrinter::CReportPrinter() = default;
CReportPrinter::~CReportPrinter() = default;

bool CReportPrinter::PrepareJob(PrintInfo& info, bool skipDialog) {
    info.minPage = 1;
    const QHeaderView* header = m_list != nullptr ? ColumnHeader(*m_list) : nullptr;
    if (header == nullptr || m_list->model() == nullptr || Rows() == 0 || header->count() == 0) {
        return false;
    }
    m_widths.clear();
    m_alignments.clear();
    m_titles.clear();
    const QAbstractItemModel& model = *m_list->model();
    for (int column = 0; column < header->count(); ++column) {
        m_widths.push_back(header->sectionSize(column));
        m_alignments.push_back(TextAlignment(
            AlignmentOf(model.headerData(column, Qt::Horizontal, Qt::TextAlignmentRole))));
        m_titles.push_back(model.headerData(column, Qt::Horizontal).toString().left(kMaxTitle));
    }
    CPrintOptionDlg options(m_options, info.printer, m_parent);
    const bool confirmed = askOptions ? askOptions(options) : options.exec() == QDialog::Accepted;
    if (!confirmed) {
        return false;
    }
    m_options = options.Options();
    return CPrintJobBase::PrepareJob(info, skipDialog);
}

int CReportPrinter::Rows() const {
    return m_list->model()->rowCount();
}

QString CReportPrinter::Cell(int row, int column) const {
    return m_list->model()->index(row, column).data().toString();
}

bool CReportPrinter::PrintedCharacters(QString& characters) {
    std::vector<bool> seen(0x10000, false);
    QSet<QString> pairs;  // letters past the first plane, as their two halves
    const auto add = [&](const QString& text) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                const QString pair = text.mid(i++, 2);
                if (!pairs.contains(pair)) {
                    pairs.insert(pair);
                    characters += pair;
                }
            } else if (!seen[c.unicode()]) {
                seen[c.unicode()] = true;
                characters += c;
            }
        }
    };
    add(QString::fromStdString(m_options.headerText + m_options.footerText));
    for (const QString& title : m_titles) {
        add(title);
    }
    const int rows = Rows();
    for (int row = 0; row < rows; ++row) {
        if (!PreparingGoesOn(row, 2 * rows)) {
            return false;
        }
        for (int column = 0; column < int(m_titles.size()); ++column) {
            add(Cell(row, column));
        }
    }
    return true;
}

bool CReportPrinter::BeginPrinting(QPrinter& printer, PrintInfo& info) {
    QString printed;
    if (!PrintedCharacters(printed)) {
        return false;
    }
    m_headerFont = PrintFont(m_options.headerFace, m_options.headerSize, printed);
    m_bodyFont = PrintFont(m_options.bodyFace, m_options.bodySize, printed);
    m_footerFont = PrintFont(m_options.footerFace, m_options.footerSize, printed);
    m_headerLine = QFontMetrics(m_headerFont, &printer).height() + kLineRoom;
    m_bodyLine = QFontMetrics(m_bodyFont, &printer).height() + kLineRoom;
    m_footerLine = QFontMetrics(m_footerFont, &printer).height();

    const int dpi = printer.resolution();
    const QRect paper(QPoint(0, 0), printer.pageLayout().paintRectPixels(dpi).size());
    m_printable = paper.adjusted(MillimetresToDevice(m_options.marginLeft, dpi),
                                 MillimetresToDevice(m_options.marginTop, dpi),
                                 -MillimetresToDevice(m_options.marginRight, dpi),
                                 -MillimetresToDevice(m_options.marginBottom, dpi));
    const int rows = Rows();
    const auto wrappedHeight = [&](const QFont& font, const std::string& text) {
        if (text.empty() || m_printable.width() <= 0) {
            return 0;
        }
        return QFontMetrics(font, &printer)
            .boundingRect(QRect(0, 0, m_printable.width(), 1 << 20), Qt::TextWordWrap,
                          QString::fromStdString(text))
            .height();
    };
    // The page number is measured with the largest numbers it can show.
    const std::string pageText =
        m_options.pageFormat.empty() ? "" : FormatPageNumber(m_options.pageFormat, rows, rows);
    m_headerHeight = std::max(wrappedHeight(m_headerFont, pageText),
                              wrappedHeight(m_headerFont, m_options.headerText));
    // Room to the column titles' top rule as a row has to its rules, below the header's
    // letters (a CJK font's letters may reach below its lines).
    if (m_headerHeight > 0) {
        qreal tallestLine = 0;
        for (const std::string& text : {pageText, m_options.headerText}) {
            const WrappedText extent = WrapText(QString::fromStdString(text), m_headerFont,
                                                &printer, m_printable.width(), true);
            tallestLine = std::max(tallestLine, extent.lineHeight);
            m_headerHeight = std::max(m_headerHeight, int(std::ceil(extent.inkBottom)));
        }
        m_headerHeight += LineRoom(tallestLine);
    }
    m_footerHeight = wrappedHeight(m_footerFont, m_options.footerText);
    // Each row as many lines high as its longest cell wraps to.
    m_cellPadding =
        std::max(kCellPadding, QFontMetrics(m_bodyFont, &printer).height() / kCellPaddingPart);
    const std::vector<int> positions = ColumnPositions(m_widths, m_printable.width());
    std::vector<int> rowLines;
    rowLines.reserve(size_t(rows));
    CellMeasure cells(m_bodyFont, &printer);
    qreal tallest = QFontMetricsF(m_bodyFont, &printer).height();
    for (int row = 0; row < rows; ++row) {
        if (!PreparingGoesOn(rows + row, 2 * rows)) {
            return false;
        }
        int lines = 1;
        for (size_t column = 0; column < m_widths.size(); ++column) {
            const int room = positions[column + 1] - positions[column] - 2 * m_cellPadding;
            const WrappedText wrapped = cells.Wrap(Cell(row, int(column)), room, layOutEveryCell);
            lines = std::max(lines, wrapped.lines);
            tallest = std::max(tallest, wrapped.lineHeight);
        }
        rowLines.push_back(lines);
    }
    // A line as high as the tallest the texts take (a fallback font for Japanese or Korean
    // letters can stand taller than the chosen font), with room to the rules in proportion.
    m_bodyLine = int(std::ceil(tallest)) + LineRoom(tallest);
    m_layout = LayoutReport({m_printable.width(), m_printable.height(), m_headerHeight,
                             m_footerHeight, m_bodyLine, m_widths, rows},
                            rowLines);
    if (!m_layout.fits) {
        platform::ShowMessageBox(m_parent, platform::Strings::Get(IDS_NO_ROOM_FOR_ROW),
                                 platform::Strings::Get(IDS_DLG_PRINT_OPTION), platform::MB_OK,
                                 platform::MB_ICONEXCLAMATION);
        return false;
    }
    info.maxPage = m_layout.pages;
    return true;
}

void CReportPrinter::PrintPage(QPainter& painter, PrintInfo& info) {
    const int page = info.currentPage;
    const int left = m_printable.left();
    const int top = m_printable.top();
    const int width = m_printable.width();
    painter.setPen(QPen(Qt::black, std::max(1, painter.device()->logicalDpiX() / 150)));

    // The header block.
    painter.setFont(m_headerFont);
    const QRect headerBlock(left, top, width, m_headerHeight);
    if (!m_options.pageFormat.empty()) {
        painter.drawText(
            headerBlock, Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap,
            QString::fromStdString(FormatPageNumber(m_options.pageFormat, page, info.maxPage)));
    }
    if (!m_options.headerText.empty()) {
        painter.drawText(headerBlock, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         QString::fromStdString(m_options.headerText));
    }

    const auto cell = [&](int column, int y, int height) {
        const int x = left + m_layout.columnPositions[size_t(column)];
        const int right = left + m_layout.columnPositions[size_t(column) + 1];
        return QRect(x, y, right - x, height);
    };
    // Cells are drawn in the body font.
    CellMeasure cells(m_bodyFont, painter.device());
    const auto text = [&](const QRect& box, int column, const QString& value, int lines) {
        const QRect inside = box.adjusted(m_cellPadding, 0, -m_cellPadding, 0);
        painter.drawText(
            QRectF(inside),
            FitLines(value, cells, painter.font(), painter.device(), inside.width(), lines),
            CellTextOption(m_alignments[size_t(column)]));
    };
    const int columns = int(m_titles.size());

    // The row of column titles: framed and filled cells.
    painter.setFont(m_bodyFont);
    const int titleTop = top + m_layout.titleTop;
    painter.setBrush(QColor(225, 225, 225));
    for (int column = 0; column < columns; ++column) {
        const QRect box = cell(column, titleTop, m_bodyLine);
        painter.drawRect(box);
        text(box, column, m_titles[size_t(column)], 1);
    }
    painter.setBrush(Qt::NoBrush);

    // The rows of this page, each as many lines high as it wraps to; the last page's grid runs
    // on with empty rows.
    const PageRows rows = RowsOfPage(m_layout, page);
    int y = top + m_layout.rowsTop;
    for (int row = rows.first; row < rows.end + rows.emptyRows; ++row) {
        const bool listed = row < rows.end;
        const int lines = listed ? LinesOfRow(m_layout, row) : 1;
        const int height = lines * m_layout.rowHeight;
        for (int column = 0; column < columns; ++column) {
            const QRect box = cell(column, y, height);
            painter.drawLine(box.topLeft(), box.bottomLeft());
            painter.drawLine(box.topRight(), box.bottomRight());
            if (listed) {
                text(box, column, Cell(row, column), lines);
            }
        }
        y += height;
        painter.drawLine(left, y, left + width, y);
    }

    // The footer at the bottom of the printable part.
    if (!m_options.footerText.empty()) {
        painter.setFont(m_footerFont);
        painter.drawText(QRect(left, m_printable.bottom() - m_footerHeight, width, m_footerHeight),
                         Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap,
                         QString::fromStdString(m_options.footerText));
    }
}

void PrintEventList(QWidget* parent, QAbstractItemView* list, const std::string& title) {
    CReportPrinter report;
    report.SetParent(parent);
    // The main window, or the viewer itself when it stands alone.
    report.SetMainWindow(
        parent != nullptr && parent->parentWidget() != nullptr ? parent->parentWidget() : parent);
    report.SetTitle(title);
    report.SetList(list);
    report.SetHeaderText(title);
    report.SetFooterText(kReportFooter);
    report.SetPageFormat(kReportPageFormat);
    QPrinter printer(QPrinter::HighResolution);
    report.Print(printer);
}

}  // namespace dvr
