#include "ui/dialog.h"

#include "ui/flow_layout.h"
#include "ui/icon_button.h"
#include "ui/snackbar.h"
#include "ui/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace ledravine::ui {

namespace {
constexpr int kWindowMargin = 24;  // around the card, inside the window
constexpr int kRadius = 28;
constexpr int kShadow = 12;
constexpr int kSide = 24;  // left and right of the title and the body
constexpr int kCloseSide = 12;  // right of the close cross

// The card paints its own rounded background and shadow.
class DialogCard final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
    }
};
}  // namespace

namespace {

// A dialog opened over a widget is drawn in that widget's window. A sub-window
// rather than a plain child: Qt then keeps the Tab chain inside it.
QWidget* coveredWindow(QWidget* parent)
{
    return parent ? parent->window() : nullptr;
}

Qt::WindowFlags flagsFor(QWidget* parent)
{
    return parent ? Qt::WindowFlags(Qt::SubWindow) : Qt::Dialog | Qt::FramelessWindowHint;
}

bool takesFocus(const QWidget& widget, const QWidget& dialog)
{
    return (widget.focusPolicy() & Qt::TabFocus) && !widget.focusProxy() && widget.isVisibleTo(&dialog)
        && widget.isEnabled();
}

}  // namespace

Dialog::Dialog(const QString& title, QWidget* parent)
    : QDialog(coveredWindow(parent), flagsFor(parent))
    , m_card(new DialogCard(this))
    , m_header(new QHBoxLayout)
    , m_title(new QLabel(title))
    , m_close(new IconButton(icons::close, QStringLiteral("Fermer")))
    , m_scroll(new QScrollArea)
    , m_body(new QVBoxLayout)
    , m_footer(new FlowLayout(nullptr, 4))
    , m_footerBox(new QWidget)
    , m_shownFor(std::make_unique<QElapsedTimer>())
{
    if (!parent)
        setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    setWindowTitle(title);
    setAccessibleName(title);

    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = m_header;
    header->setContentsMargins(kSide, 20, kSide, 12);
    m_title->setFont(bodyFont(22, QFont::DemiBold));
    m_title->setStyleSheet(QStringLiteral("color: #16324A;"));
    m_title->setWordWrap(true);
    // The title takes the width the header leaves it and wraps there: its
    // wish for a wider line would push it over the card's margin.
    QSizePolicy titlePolicy = m_title->sizePolicy();
    titlePolicy.setHorizontalPolicy(QSizePolicy::Ignored);
    m_title->setSizePolicy(titlePolicy);
    header->addWidget(m_title, 1);
    header->addWidget(m_close, 0, Qt::AlignTop);
    m_close->hide();
    connect(m_close, &IconButton::clicked, this, &QDialog::reject);
    column->addLayout(header);

    auto* body = new QWidget;
    body->setAutoFillBackground(false);
    body->setLayout(m_body);
    m_body->setContentsMargins(kSide, 4, kSide, 8);
    m_body->setSpacing(12);
    m_scroll->setWidget(body);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Short bodies get exactly their height; the scroll area's own minimum
    // would squeeze the footer.
    m_scroll->setMinimumHeight(1);
    m_scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    styleScrollBars(*m_scroll);
    column->addWidget(m_scroll, 1);

    m_footer->setContentsMargins(16, 8, 16, 16);
    m_footer->setAlignRight(true);
    m_footerBox->setLayout(m_footer);
    m_footerBox->hide();
    column->addWidget(m_footerBox);

    if (parent) {
        // Noted now: a subclass may take the focus before the dialog shows.
        m_previousFocus = QApplication::focusWidget();
        m_window = parentWidget();
        m_window->installEventFilter(this);
        // Drawn in the window, but gone with the widget it was opened over.
        if (parent != m_window)
            connect(parent, &QObject::destroyed, this, [this] { delete this; });
    }
}

Dialog::~Dialog() = default;

QString Dialog::title() const
{
    return m_title->text();
}

void Dialog::setTitle(const QString& title)
{
    m_title->setText(title);
    setWindowTitle(title);
    setAccessibleName(title);
}

void Dialog::setDismissible(bool dismissible)
{
    m_dismissible = dismissible;
}

void Dialog::setCloseButtonVisible(bool visible)
{
    m_close->setVisible(visible);
    // The cross's glyph sits inside its own padding: the button reaches
    // further right, to line the glyph up with the body's margin.
    m_header->setContentsMargins(kSide, 20, visible ? kCloseSide : kSide, 12);
}

Button* Dialog::addButton(const QString& text, Button::Variant variant)
{
    return addButton(icons::none, text, variant);
}

Button* Dialog::addButton(Icon icon, const QString& text, Button::Variant variant)
{
    auto* button = new Button(icon, text, variant);
    button->setAccessibleName(text);
    m_footer->addWidget(button);
    m_footerBox->show();
    return button;
}

void Dialog::addAboveFooter(QWidget* widget)
{
    auto* column = static_cast<QVBoxLayout*>(m_card->layout());
    column->insertWidget(column->indexOf(m_footerBox), widget);
    m_aboveFooter.append(widget);
}

void Dialog::setCardSize(int width, int height)
{
    m_cardWidth = width;
    m_cardHeight = height;
    placeCard();
}

void Dialog::coverWindow()
{
    if (m_window)
        setGeometry(m_window->rect());
    else
        resize(m_cardWidth + 2 * kWindowMargin, (m_cardHeight > 0 ? m_cardHeight : 480) + 2 * kWindowMargin);
}

void Dialog::placeCard()
{
    const QRect area = rect().adjusted(kWindowMargin, kWindowMargin, -kWindowMargin, -kWindowMargin);
    const int width = std::min(m_cardWidth, area.width());
    int height = m_cardHeight;
    if (height <= 0) {
        // Fit the content: header, the whole body, footer. The body is
        // measured at the width it has beside a vertical scroll bar: the
        // scroll area decides on its bar at the width the body has at that
        // moment, and a body that wraps one line more beside the bar would
        // keep the bar and hide half of its last line.
        const QWidget* body = m_scroll->widget();
        const int bodyWidth = width - m_scroll->verticalScrollBar()->sizeHint().width();
        const int bodyHeight = body->hasHeightForWidth() ? body->heightForWidth(bodyWidth) : body->sizeHint().height();
        height = m_header->heightForWidth(width) > 0 ? m_header->heightForWidth(width) : m_header->sizeHint().height();
        height += bodyHeight + footerHeight(width);
        for (const QWidget* widget : m_aboveFooter) {
            if (widget->isVisibleTo(this))
                height += widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
        }
    }
    height = std::min(height, area.height());
    // The footer keeps every button in sight: it gets the rows it needs at
    // this width, and the body scrolls in what is left.
    m_footerBox->setFixedHeight(footerHeight(width));
    m_card->setGeometry(
        QRect(area.left() + (area.width() - width) / 2, area.top() + (area.height() - height) / 2, width, height));
    update();
}

int Dialog::footerHeight(int cardWidth) const
{
    if (m_footerBox->isHidden())
        return 0;
    return m_footer->heightForWidth(cardWidth);
}

void Dialog::showEvent(QShowEvent* event)
{
    coverWindow();
    placeCard();
    QDialog::showEvent(event);
    m_shownFor->start();
    if (m_window) {
        raise();
        // A message bar of the window is never hidden by a dialog.
        for (Snackbar* bar : m_window->findChildren<Snackbar*>(Qt::FindDirectChildrenOnly))
            bar->raise();
        QWidget* focused = QApplication::focusWidget();
        if (focused && !isAncestorOf(focused))
            m_previousFocus = focused;
    }
    focusStart();
}

void Dialog::hideEvent(QHideEvent* event)
{
    QWidget* focused = QApplication::focusWidget();
    const bool focusInside = focused && isAncestorOf(focused);
    QDialog::hideEvent(event);
    // Back to where the user was, rather than to whatever Qt picks next.
    if (focusInside && m_previousFocus && m_previousFocus->isVisible() && m_previousFocus->isEnabled())
        m_previousFocus->setFocus(Qt::OtherFocusReason);
}

QWidget* Dialog::startControl() const
{
    // The body's first control; left to Qt, the focus would land on the
    // header's cross.
    for (QWidget* widget : m_scroll->widget()->findChildren<QWidget*>()) {
        if (takesFocus(*widget, *this))
            return widget;
    }
    // Else the main button: the filled one, or the last.
    Button* start = nullptr;
    for (Button* button : m_footerBox->findChildren<Button*>()) {
        if (!takesFocus(*button, *this))
            continue;
        if (!start || start->variant() != Button::Variant::Filled)
            start = button;
    }
    return start;
}

void Dialog::focusStart()
{
    QWidget* start = focusWidget();
    if (!start || !isAncestorOf(start) || !takesFocus(*start, *this))
        start = startControl();
    if (!start)
        return;
    // A control given the focus while the dialog was hidden took it quietly:
    // it gets it again, the way below.
    if (start->hasFocus())
        start->clearFocus();
    // Given as Qt's own dialogs give it when they open, as if tabbed to: a
    // button shows its ring, so the user sees what Enter would press.
    start->setFocus(Qt::TabFocusReason);
}

void Dialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placeCard();
}

bool Dialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && isVisible() && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        coverWindow();
    return QDialog::eventFilter(watched, event);
}

void Dialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && !m_dismissible) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool Dialog::justOpened() const
{
    return m_shownFor->isValid() && m_shownFor->elapsed() < QApplication::doubleClickInterval();
}

void Dialog::mousePressEvent(QMouseEvent* event)
{
    if (m_dismissible && !justOpened() && !m_card->geometry().contains(event->position().toPoint())) {
        reject();
        return;
    }
    event->accept();
}

void Dialog::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click outside is no dismissal: its first press already was one
    // or came too early to be.
    event->accept();
}

void Dialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_window)
        painter.fillRect(rect(), QColor(0x0B, 0x19, 0x25, 82));
    // A soft shadow under the card.
    painter.setPen(Qt::NoPen);
    const QRectF card = QRectF(m_card->geometry());
    for (int step = kShadow; step > 0; step -= 2) {
        painter.setBrush(QColor(0, 0, 0, 4));
        painter.drawRoundedRect(card.adjusted(-step / 2.0, -step / 4.0, step / 2.0, step), kRadius + step / 2.0,
                                kRadius + step / 2.0);
    }
}

}  // namespace ledravine::ui
