/*
 * Floats a message over the host and hides it again with a single-shot timer. showMessage() sets
 * the text first because place() measures it, together with the host's size, to compute the
 * geometry. An event filter on the host runs place() again at each resize.
 */
#include "ui/snackbar.h"

#include "ui/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace ledravine::ui {

namespace {
constexpr int kMaxWidth = 560;
constexpr int kSideMargin = 16;
}  // namespace

Snackbar::Snackbar(QWidget* host)
    : QWidget(host)
    , m_text(new QLabel)
    , m_timer(new QTimer(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    m_text->setWordWrap(true);
    m_text->setFont(bodyFont(15));
    m_text->setStyleSheet(QStringLiteral("color: white;"));
    row->addWidget(m_text);
    setAccessibleName(QStringLiteral("Message"));
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &QWidget::hide);
    if (host)
        host->installEventFilter(this);
    hide();
}

Snackbar::~Snackbar() = default;

void Snackbar::showMessage(const QString& message, std::chrono::milliseconds displayTime)
{
    m_text->setText(message);
    setAccessibleDescription(message);
    m_displayTime = displayTime;
    place();
    show();
    raise();
    // Starting a timer that is already running restarts it, so a replaced message doesn't cut the
    // new one short.
    m_timer->start(displayTime);
}

QString Snackbar::message() const
{
    return m_text->text();
}

void Snackbar::setBottomOffset(int offset)
{
    m_bottomOffset = offset;
    place();
}

void Snackbar::place()
{
    const QWidget* host = parentWidget();
    if (!host)
        return;
    // As wide as the message, within 288 and 560 units and inside the host.
    const int natural = m_text->fontMetrics().horizontalAdvance(m_text->text()) + 32 + 2;
    // The host's limit is applied last and wins over the minimum: a host 300 wide gives 268, not
    // 288. In a host 1000 wide, a natural width of 134 gives 288 and one of 700 gives 560.
    const int width = std::min({std::max(288, natural), kMaxWidth, host->width() - 2 * kSideMargin});
    // The wrapped text's height depends on the width chosen above; the size hint serves when the
    // layout reports none.
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry((host->width() - width) / 2, host->height() - m_bottomOffset - height, width, height);
}

bool Snackbar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void Snackbar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The translucent shape reaches 2 below the solid one drawn over it, and that strip shows as a
    // shadow.
    painter.setBrush(withAlpha(colors::navy, 40 / 255.0));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0, 2, 0, 0), 8, 8);
    painter.setBrush(colors::navy);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, -2), 8, 8);
}

}  // namespace ledravine::ui
