#include "ui/drop_down.h"

#include "ui/field_frame.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include <algorithm>

namespace ledravine::ui {

namespace {
constexpr int kArrowRoom = 36;

// The popup is a plain list under the field, one 40-unit row per choice.
// Every row has a background of its own: a row without one is drawn by the
// base style, which ignores the sheet's padding, so only the selected and
// the hovered row were indented.
const char* const kSheet =
    "QComboBox { combobox-popup: 0; }"
    "QComboBox QAbstractItemView { background: white; border: 1px solid #E2E8EE; outline: 0; padding: 4px 0; }"
    "QComboBox QAbstractItemView::item { min-height: 40px; padding: 0 14px; color: #16324A; background: transparent; }"
    "QComboBox QAbstractItemView::item:hover { background: #EEF4F9; }"
    "QComboBox QAbstractItemView::item:selected { background: #CFE8F5; color: #16324A; }";
}  // namespace

DropDown::DropDown(const QString& label, QWidget* parent)
    : QComboBox(parent)
{
    setItemDelegate(new QStyledItemDelegate(this));
    // The sheet also reaches the list that drops down, and its scroll bar.
    setStyleSheet(QString::fromLatin1(kSheet) + scrollBarRules());
    setFont(bodyFont(15));
    view()->setFont(bodyFont(15));
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // QComboBox takes focus from the wheel too, which would let a page
    // scrolled past the field change its value.
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setLabel(label);
    connect(this, &QComboBox::activated, this, [this](int index) { Q_EMIT valueChosen(itemData(index).toString()); });
}

DropDown::~DropDown() = default;

void DropDown::setLabel(const QString& label)
{
    m_label = label;
    setAccessibleName(label);
    updateGeometry();
    update();
}

void DropDown::setChoices(const QList<Choice>& choices)
{
    const QString kept = currentValue();
    const QSignalBlocker blocker(this);
    clear();
    for (const Choice& choice : choices)
        addItem(choice.text, choice.value);
    if (!setCurrentValue(kept))
        setCurrentIndex(count() > 0 ? 0 : -1);
    updateGeometry();
}

QString DropDown::currentValue() const
{
    return currentIndex() < 0 ? QString() : currentData().toString();
}

bool DropDown::setCurrentValue(const QString& value)
{
    const int index = findData(value);
    setCurrentIndex(index);
    return index >= 0;
}

QSize DropDown::sizeHint() const
{
    const QFontMetrics metrics(font());
    int widest = QFontMetrics(bodyFont(FieldFrame::kRestingLabelSize)).horizontalAdvance(m_label);
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(itemText(i)));
    const int textHeight = std::max(22, metrics.lineSpacing());
    return {FieldFrame::kPaddingX + widest + kArrowRoom + 4,
            FieldFrame::kLabelRoom + 2 * FieldFrame::kPaddingY + textHeight};
}

QSize DropDown::minimumSizeHint() const
{
    return {120, sizeHint().height()};
}

void DropDown::wheelEvent(QWheelEvent* event)
{
    // Ignored, the event goes on to the parents: the page scrolls instead.
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void DropDown::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect box = FieldFrame::box(rect());
    const QRectF textRect(box.left() + FieldFrame::kPaddingX, box.top() + FieldFrame::kPaddingY,
                          box.width() - FieldFrame::kPaddingX - kArrowRoom, box.height() - 2 * FieldFrame::kPaddingY);

    FieldFrame frame;
    frame.label = m_label;
    frame.floating = currentIndex() >= 0 ? 1.0 : 0.0;
    frame.focused = hasFocus();
    frame.hovered = underMouse();
    frame.enabled = isEnabled();
    frame.paint(painter, rect(), textRect.center().y());

    QColor content = colors::navy;
    if (!isEnabled())
        content.setAlphaF(0.38);
    painter.setFont(font());
    painter.setPen(content);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                     fitted(fontMetrics(), currentText(), int(textRect.width())));
    const QRectF arrow(box.right() - kArrowRoom + 4, box.top(), 24, box.height());
    paintIcon(painter, arrow, icons::arrowDropDown, isEnabled() ? colors::muted : content, 24);
}

}  // namespace ledravine::ui
