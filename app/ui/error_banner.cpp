/*
 * Lays out an error icon, a wrapping message and a retry button on a red-tinted strip. The message
 * drives visibility: setting a text shows the strip, setting an empty one hides it. A press on the
 * button is passed on as a signal, so the owner decides what to reload.
 */
#include "ui/error_banner.h"

#include "ui/button.h"
#include "ui/icon_label.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace ledravine::ui {

ErrorBanner::ErrorBanner(QWidget* parent)
    : QWidget(parent)
    , m_text(new QLabel)
    , m_retry(new Button(icons::refresh, QStringLiteral("Réessayer"), Button::Variant::Text))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 6, 8, 6);
    row->setSpacing(12);
    row->addWidget(new IconLabel(icons::errorOutline, 22, colors::error), 0, Qt::AlignVCenter);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setStyleSheet(QStringLiteral("color: #16324A;"));
    row->addWidget(m_text, 1);
    row->addWidget(m_retry, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    setAccessibleName(QStringLiteral("Erreur"));
    connect(m_retry, &Button::clicked, this, &ErrorBanner::retryRequested);
    // Matches the empty initial message. The explicit hide() also keeps the banner from appearing
    // when its parent is shown, as other children do.
    hide();
}

ErrorBanner::~ErrorBanner() = default;

QString ErrorBanner::message() const
{
    return m_text->text();
}

void ErrorBanner::setMessage(const QString& message)
{
    m_text->setText(message);
    setAccessibleDescription(message);
    setVisible(!message.isEmpty());
}

void ErrorBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), colors::tintRed);
    painter.fillRect(QRect(0, height() - 1, width(), 1), QColor(0xF3, 0xC6, 0xC6));
}

}  // namespace ledravine::ui
