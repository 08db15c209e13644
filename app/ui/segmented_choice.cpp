/*
 * Keeps one checkable button per segment and its value at the same index of a second list, and
 * lets the buttons paint themselves as slices of a single pill. Clicks and Left/Right keys go
 * through choose(), which marks the segment and then reports the change. setValue() and
 * setSegments() go straight to select() and stay silent. The buttons don't toggle themselves, so
 * the index in m_selected and the checked marks are updated together in select().
 */
#include "ui/segmented_choice.h"

#include "ui/icons.h"
#include "ui/pressable.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ledravine::ui {

namespace {
constexpr int kHeight = 40;
constexpr int kIconSize = 18;

// One segment; it paints its share of the control's pill outline.
class SegmentButton final : public Pressable
{
public:
    SegmentButton(const QString& text, QWidget* parent)
        : Pressable(parent)
    {
        setText(text);
        setAccessibleName(text);
        setCheckable(true);
        setFont(bodyFont(15, QFont::DemiBold));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        // The check mark's 18 + 8 is counted even while unchecked, so selecting a segment doesn't
        // change its hint. A text 50 wide asks for 12 + 18 + 8 + 50 + 24 = 112.
        return {12 + kIconSize + 8 + fontMetrics().horizontalAdvance(text()) + 12 + 12, kHeight};
    }

    // Set by the control once the button exists; the other segments draw a divider on their left
    // edge.
    bool first = false;

protected:
    // The control decides which segment is checked.
    void nextCheckState() override { }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The whole control's pill, in this segment's coordinates.
        const QRectF pill = QRectF(parentWidget()->rect()).translated(-pos()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath outline;
        outline.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        QPainterPath own;
        own.addRect(QRectF(rect()));
        // Only the segments at the ends meet the pill's round corners; one in the middle gets a
        // plain rectangle.
        const QPainterPath shape = outline.intersected(own);

        if (isChecked())
            painter.fillPath(shape, colors::indicator);
        paintStateLayer(painter, shape, colors::navy);
        painter.setPen(QPen(colors::outline, 1));
        painter.setBrush(Qt::NoBrush);
        // The whole pill is stroked but clipped to this segment, so the neighbours' pieces join
        // into one outline.
        painter.setClipRect(rect());
        painter.drawPath(outline);
        if (!first)
            painter.drawLine(QPointF(0.5, 0), QPointF(0.5, height()));
        if (showsFocusRing()) {
            // A ring inside the segment, so it never covers a neighbour.
            painter.setClipPath(shape);
            // The clip hides the outer half of the stroke, which leaves a ring 2 wide.
            painter.setPen(QPen(colors::primary, 4));
            painter.drawPath(shape);
            painter.setClipping(false);
        }

        QColor content = colors::navy;
        if (!isEnabled())
            content.setAlphaF(0.38);
        const int textWidth = fontMetrics().horizontalAdvance(text());
        // Mark and text are centred as one group: in a width of 120, a checked text 50 wide makes
        // a group of 76, so the mark starts at 22 and the text at 48.
        const qreal group = (isChecked() ? kIconSize + 8 : 0) + textWidth;
        qreal x = (width() - group) / 2;
        if (isChecked()) {
            paintIcon(painter, QRectF(x, (height() - kIconSize) / 2.0, kIconSize, kIconSize), icons::check, content,
                      kIconSize);
            x += kIconSize + 8;
        }
        painter.setPen(content);
        painter.setFont(font());
        painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         fitted(fontMetrics(), text(), int(width() - x)));
    }
};
}  // namespace

SegmentedChoice::SegmentedChoice(QWidget* parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

SegmentedChoice::~SegmentedChoice() = default;

void SegmentedChoice::setSegments(const QList<Segment>& segments)
{
    // Read before the lists are cleared, since value() looks it up in them.
    const QString kept = value();
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_values.clear();
    m_selected = -1;
    for (const Segment& segment : segments) {
        auto* button = new SegmentButton(segment.text, this);
        button->first = m_buttons.isEmpty();
        button->installEventFilter(this);
        const int index = int(m_buttons.size());
        connect(button, &QAbstractButton::clicked, this, [this, index] { choose(index); });
        m_layout->addWidget(button);
        m_buttons.append(button);
        m_values.append(segment.value);
    }
    // Falling back to the first segment emits nothing, so an owner that needs to know must read
    // value() after this call.
    if (!setValue(kept) && !m_buttons.isEmpty())
        select(0);
}

QAbstractButton* SegmentedChoice::segmentButton(int index) const
{
    return index >= 0 && index < count() ? m_buttons.at(index) : nullptr;
}

QString SegmentedChoice::value() const
{
    return m_selected < 0 ? QString() : m_values.at(m_selected);
}

bool SegmentedChoice::setValue(const QString& value)
{
    // If two segments share a value, the first one is selected.
    const int index = int(m_values.indexOf(value));
    if (index < 0)
        return false;
    select(index);
    return true;
}

void SegmentedChoice::select(int index)
{
    m_selected = index;
    for (int i = 0; i < count(); ++i)
        m_buttons.at(i)->setChecked(i == index);
}

void SegmentedChoice::choose(int index)
{
    if (index == m_selected)
        return;
    select(index);
    // Emitted after select(), so a receiver that calls value() already gets the new one.
    Q_EMIT valueChanged(m_values.at(index));
}

bool SegmentedChoice::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int from = int(m_buttons.indexOf(static_cast<QAbstractButton*>(watched)));
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (from >= 0 && (key == Qt::Key_Left || key == Qt::Key_Right)) {
            // The ends don't wrap: Right on the last of three segments gives clamp(3, 0, 2) = 2,
            // and choose() then reports nothing if it is already selected.
            const int to = std::clamp(from + (key == Qt::Key_Left ? -1 : 1), 0, count() - 1);
            m_buttons.at(to)->setFocus(Qt::TabFocusReason);
            choose(to);
            // Consuming the key keeps the button's own arrow handling from moving the focus a
            // second time.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace ledravine::ui
