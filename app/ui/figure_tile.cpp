/*
 * Paints an icon, a large figure and a label stacked on a rounded tinted background. The setters
 * store the text, refresh the accessible name and repaint. The height comes from the same
 * constants and font metrics that place the rows, so sizeHint() and paintEvent() must change
 * together.
 */
#include "ui/figure_tile.h"

#include "ui/theme.h"

#include <QPainter>

namespace ledravine::ui {

namespace {
constexpr int kPadding = 18;
constexpr int kIconSize = 28;
constexpr int kRadius = 18;

// Shared by measuring and painting; a different font in either place would make the row heights
// disagree.
QFont figureFont()
{
    return condensedFont(34, QFont::Bold);
}

QFont labelFont()
{
    return bodyFont(14, QFont::DemiBold);
}
}  // namespace

FigureTile::FigureTile(Icon icon, const QString& label, const QColor& tint, const QColor& accent, QWidget* parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_label(label)
    , m_tint(tint)
    , m_accent(accent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    updateAccessibleName();
}

FigureTile::~FigureTile() = default;

void FigureTile::setLabel(const QString& label)
{
    m_label = label;
    updateAccessibleName();
    update();
}

void FigureTile::setFigure(const QString& figure)
{
    m_figure = figure;
    updateAccessibleName();
    // A repaint is enough: the size hint depends on the fonts and not on the text, so the layout
    // need not run again.
    update();
}

void FigureTile::updateAccessibleName()
{
    // With label "Total" and figure "12" this gives "Total : 12"; without a figure the separator
    // is dropped too.
    setAccessibleName(m_figure.isEmpty() ? m_label : m_label + QStringLiteral(" : ") + m_figure);
}

QSize FigureTile::sizeHint() const
{
    // The fixed parts add up to 18 + 28 + 8 + 2 + 18 = 74, to which the two font heights are
    // added.
    const int height = kPadding + kIconSize + 8 + QFontMetrics(figureFont()).height() + 2
        + QFontMetrics(labelFont()).height() + kPadding;
    return {240, height};
}

QSize FigureTile::minimumSizeHint() const
{
    return {140, sizeHint().height()};
}

void FigureTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_tint);
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);

    const QRectF content = QRectF(rect()).adjusted(kPadding, kPadding, -kPadding, -kPadding);
    paintIcon(painter, QRectF(content.topLeft(), QSizeF(kIconSize, kIconSize)), m_icon, m_accent, kIconSize);

    // Follows the sum in sizeHint(): 8 below the icon, then 2 between figure and label. Text too
    // wide for the content goes through fitted() rather than wrapping, which keeps each row one
    // line high.
    qreal y = content.top() + kIconSize + 8;
    const QFontMetrics figureMetrics(figureFont());
    painter.setFont(figureFont());
    painter.setPen(colors::navy);
    painter.drawText(QRectF(content.left(), y, content.width(), figureMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, fitted(figureMetrics, m_figure, int(content.width())));
    y += figureMetrics.height() + 2;
    const QFontMetrics labelMetrics(labelFont());
    painter.setFont(labelFont());
    painter.setPen(colors::muted);
    painter.drawText(QRectF(content.left(), y, content.width(), labelMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, fitted(labelMetrics, m_label, int(content.width())));
}

}  // namespace ledravine::ui
