/*
 * Wraps a QLineEdit or a QPlainTextEdit in a widget that paints the box, label, leading icon and
 * suffix around the frameless editor. The constructor picks one editor for the life of the field,
 * and editor() hides the choice from most of the code. Text and focus changes both lead to
 * updateFloating(), which drives an animation whose current value paintEvent() reads as the
 * label's position. Whatever changes the room for the text goes through layoutEditor(); painting
 * takes its positions from the editor's geometry, so the layout must be up to date first.
 */
#include "ui/text_field.h"

#include "ui/field_frame.h"
#include "ui/icon_button.h"
#include "ui/theme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVariantAnimation>

#include <algorithm>

namespace ledravine::ui {

namespace {
// The editor draws only text: the field paints the box and the label. The
// password character is "•" on every platform.
const char* const kEditorSheet =
    "QLineEdit, QPlainTextEdit { border: none; background: transparent; padding: 0; margin: 0;"
    " color: #16324A; selection-background-color: #2E96C7; selection-color: white;"
    " lineedit-password-character: 8226; }";
// Space between the box's right edge and the rightmost trailing button.
constexpr int kTrailingGap = 4;
}  // namespace

TextField::TextField(const QString& label, int lines, QWidget* parent)
    : QWidget(parent)
    , m_lines(std::max(1, lines))
    , m_float(new QVariantAnimation(this))
{
    QWidget* edit = nullptr;
    if (m_lines == 1) {
        m_line = new QLineEdit(this);
        m_line->setFrame(false);
        connect(m_line, &QLineEdit::textChanged, this, [this](const QString& text) {
            updateFloating();
            Q_EMIT textChanged(text);
        });
        connect(m_line, &QLineEdit::returnPressed, this, &TextField::returnPressed);
        edit = m_line;
    } else {
        m_notes = new QPlainTextEdit(this);
        m_notes->setFrameShape(QFrame::NoFrame);
        // Tab moves on to the next field instead of typing a tab into the note.
        m_notes->setTabChangesFocus(true);
        // The document's own margin would shift the text away from the rectangle layoutEditor()
        // computes, and so from the label and suffix.
        m_notes->document()->setDocumentMargin(0);
        m_notes->viewport()->setAutoFillBackground(false);
        m_notes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        styleScrollBars(*m_notes);
        connect(m_notes, &QPlainTextEdit::textChanged, this, [this] {
            updateFloating();
            Q_EMIT textChanged(m_notes->toPlainText());
        });
        edit = m_notes;
    }
    edit->setFont(bodyFont(15));
    edit->setStyleSheet(QString::fromLatin1(kEditorSheet));
    // With the focus proxy below, focus goes to the editor and not to this widget, so its focus
    // events are watched there.
    edit->installEventFilter(this);
    setFocusProxy(edit);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_float->setDuration(150);
    m_float->setEasingCurve(QEasingCurve::OutCubic);
    m_float->setStartValue(0.0);
    // Start and end are both 0, the resting label. updateFloating() compares its target with this
    // end value, so it must hold a number before the first change.
    m_float->setEndValue(0.0);
    connect(m_float, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    setLabel(label);
}

TextField::~TextField() = default;

QWidget* TextField::editor() const
{
    // The cast gives both branches a common pointer type; the two editor classes do not convert to
    // each other.
    return m_line ? static_cast<QWidget*>(m_line) : m_notes;
}

void TextField::setLabel(const QString& label)
{
    m_label = label;
    setAccessibleName(label);
    editor()->setAccessibleName(label);
    update();
}

QString TextField::text() const
{
    return m_line ? m_line->text() : m_notes->toPlainText();
}

void TextField::setText(const QString& text)
{
    if (m_line) {
        // When the text differs, listeners of textChanged run inside this call, before the cursor
        // and m_startShown are updated.
        m_line->setText(text);
        // QLineEdit puts the cursor, and so the view, at the end; a field
        // the user is not typing in shows where its text starts.
        m_startShown = !m_line->hasFocus();
        if (m_startShown)
            m_line->setCursorPosition(0);
    } else {
        m_notes->setPlainText(text);
    }
}

bool TextField::isLabelFloating() const
{
    return editor()->hasFocus() || !text().isEmpty();
}

void TextField::setPasswordMode(bool password)
{
    if (!m_line)
        return;
    m_line->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    // QLineEdit reads its password character from the style only on a style
    // change, and the style sheet's "•" is known only once it is polished.
    m_line->ensurePolished();
    QEvent styleChange(QEvent::StyleChange);
    QCoreApplication::sendEvent(m_line, &styleChange);
}

bool TextField::isPasswordMode() const
{
    return m_line && m_line->echoMode() == QLineEdit::Password;
}

void TextField::setKeyboard(Keyboard keyboard)
{
    // Starting from none means that Text also clears the hints of an earlier call.
    Qt::InputMethodHints hints = Qt::ImhNone;
    switch (keyboard) {
    case Keyboard::Address:
        hints = Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText;
        break;
    case Keyboard::Decimal:
        hints = Qt::ImhFormattedNumbersOnly;
        break;
    case Keyboard::Text:
        break;
    }
    editor()->setInputMethodHints(hints);
}

void TextField::setSuffix(const QString& suffix)
{
    m_suffix = suffix;
    layoutEditor();
    update();
}

IconButton* TextField::addTrailingButton(Icon icon, const QString& toolTip)
{
    auto* button = new IconButton(icon, toolTip, this);
    m_trailing.append(button);
    // layoutEditor() skips hidden buttons, and a new child counts as hidden until it is shown, so
    // show() must come first.
    button->show();
    layoutEditor();
    return button;
}

void TextField::setErrorState(bool error)
{
    m_error = error;
    update();
}

int TextField::textLineHeight() const
{
    return QFontMetrics(bodyFont(15)).lineSpacing();
}

int TextField::suffixWidth() const
{
    // The 8 is the gap between value and suffix, and paintEvent() takes it off again: a suffix 9
    // wide reserves 17 and is drawn in 9.
    return m_suffix.isEmpty() ? 0 : QFontMetrics(bodyFont(15)).horizontalAdvance(m_suffix) + 8;
}

QSize TextField::sizeHint() const
{
    // With a line spacing of 18, one line gets the minimum of 22 and three lines get 54.
    const int textHeight = std::max(22, textLineHeight() * m_lines);
    return {280, FieldFrame::kLabelRoom + 2 * FieldFrame::kPaddingY + textHeight};
}

QSize TextField::minimumSizeHint() const
{
    return {120, sizeHint().height()};
}

void TextField::layoutEditor()
{
    const QRect box = FieldFrame::box(rect());
    // Trailing buttons sit against the right edge and bring their own room;
    // without them the text keeps the usual padding.
    int right = box.right() + 1 - FieldFrame::kPaddingX;
    // QRect::right() is the last pixel inside, hence the + 1. With right() at 299 and one button
    // 40 wide, x goes from 296 to 256, and the editor's last column is 255 less the suffix width.
    int x = box.right() + 1 - kTrailingGap;
    // Walking backwards puts the last added button rightmost, so the buttons read from left to
    // right in the order they were added.
    for (auto it = m_trailing.crbegin(); it != m_trailing.crend(); ++it) {
        IconButton* button = *it;
        if (button->isHidden())
            continue;
        x -= button->width();
        button->move(x, box.center().y() - button->height() / 2);
        right = x;
    }
    const QRect area(QPoint(box.left() + FieldFrame::kPaddingX + leadingWidth(), box.top() + FieldFrame::kPaddingY),
                     QPoint(right - suffixWidth() - 1, box.bottom() - FieldFrame::kPaddingY));
    editor()->setGeometry(area);
}

void TextField::setLeadingIcon(Icon icon)
{
    m_leadingIcon = icon;
    layoutEditor();
    update();
}

int TextField::leadingWidth() const
{
    // 24 for the icon's box in paintEvent() and 8 of gap before the text.
    return m_leadingIcon.isNull() ? 0 : 32;
}

void TextField::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutEditor();
}

void TextField::updateFloating()
{
    const qreal target = isLabelFloating() ? 1.0 : 0.0;
    // The end value is where the label is already heading, so further typing does not restart the
    // animation.
    if (m_float->endValue().toReal() == target)
        return;
    // Starting from the current value avoids a jump on reversal: a label at 0.6 when focus leaves
    // an empty field runs from 0.6 back to 0.
    const qreal from = m_float->currentValue().toReal();
    m_float->stop();
    m_float->setStartValue(from);
    m_float->setEndValue(target);
    // Hidden fields (a form being built) take their state at once.
    if (isVisible())
        m_float->start();
    else
        m_float->setCurrentTime(m_float->duration());
    update();
}

bool TextField::eventFilter(QObject* watched, QEvent* event)
{
    // When these events arrive, hasFocus() already gives the new state, which isLabelFloating()
    // depends on.
    if (watched == editor() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        updateFloating();
    if (watched == m_line && event->type() == QEvent::FocusIn && m_startShown) {
        // Entered, the field is continued where its text ends, as QLineEdit
        // left it; a click then places the cursor where it falls.
        m_startShown = false;
        m_line->end(false);
    }
    // The base class returns false, so the editor still handles the event itself.
    return QWidget::eventFilter(watched, event);
}

void TextField::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

void TextField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    FieldFrame frame;
    frame.label = m_label;
    frame.restingIndent = leadingWidth();
    frame.floating = m_float->currentValue().toReal();
    frame.focused = editor()->hasFocus();
    frame.hovered = underMouse();
    frame.enabled = isEnabled();
    frame.error = m_error;
    const QRect area = editor()->geometry();
    // The last argument is the middle of the first text line, which in a field of several lines
    // lies well above the middle of the box.
    frame.paint(painter, rect(), area.top() + textLineHeight() / 2.0);

    if (!m_leadingIcon.isNull()) {
        const QRectF iconRect(area.left() - leadingWidth(), area.center().y() - 12, 24, 24);
        paintIcon(painter, iconRect, m_leadingIcon, colors::muted, 22);
    }
    // The suffix follows the target state, not the animation, so it appears at once while the
    // label is still moving.
    if (!m_suffix.isEmpty() && isLabelFloating()) {
        painter.setFont(bodyFont(15));
        painter.setPen(colors::muted);
        const QRect suffixRect(area.right() + 8, area.top(), suffixWidth() - 8, area.height());
        painter.drawText(suffixRect, Qt::AlignLeft | Qt::AlignVCenter, m_suffix);
    }
}

}  // namespace ledravine::ui
