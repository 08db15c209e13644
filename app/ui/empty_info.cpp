/*
 * Shows a message beside an icon on a rounded tinted panel. The text is held by the label itself,
 * which both reads and writes go through, while the background is painted behind the child
 * widgets. The layout margins and the painting share one gap so that they stay aligned.
 */
#include "ui/empty_info.h"

#include "ui/icon_label.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace ledravine::ui {

namespace {
constexpr int kGap = 12;  // above and below the panel
}  // namespace

EmptyInfo::EmptyInfo(const QString& message, QWidget* parent)
    : QWidget(parent)
    , m_text(new QLabel)
{
    auto* row = new QHBoxLayout(this);
    // Vertically 12 + 22 = 34: paintEvent() starts the panel 12 below the widget's top, which
    // leaves 22 between its edge and the content.
    row->setContentsMargins(22, kGap + 22, 22, kGap + 22);
    row->setSpacing(14);
    row->addWidget(new IconLabel(icons::info, 22, colors::primary), 0, Qt::AlignTop);
    m_text->setWordWrap(true);
    m_text->setFont(bodyFont(15));
    m_text->setStyleSheet(QStringLiteral("color: #16324A;"));
    row->addWidget(m_text, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    setMessage(message);
}

EmptyInfo::~EmptyInfo() = default;

QString EmptyInfo::message() const
{
    return m_text->text();
}

void EmptyInfo::setMessage(const QString& message)
{
    m_text->setText(message);
    setAccessibleName(message);
}

void EmptyInfo::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors::tintBlue);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0, kGap, 0, -kGap), 14, 14);
}

}  // namespace ledravine::ui
