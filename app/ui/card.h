#pragma once

#include "ui/pressable.h"

class QVBoxLayout;

namespace ledravine::ui {

// A white rounded container (16-unit corners) holding a screen's own
// content in contentLayout(). Outlined cards carry a hairline border;
// elevated ones a soft shadow. A clickable card reacts to the mouse and to
// Enter/Space and emits clicked(); a plain one takes no focus and no clicks
// (its children still do). The title is what assistive tools announce.
class Card : public Pressable
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Card)

public:
    enum class Style { Outlined, Elevated };

    explicit Card(QWidget* parent = nullptr);
    ~Card() override;

    QString title() const { return accessibleName(); }
    void setTitle(const QString& title);

    bool isClickable() const { return m_clickable; }
    void setClickable(bool clickable);

    Style cardStyle() const { return m_style; }
    void setCardStyle(Style style);

    // 16 units inside the card on every side; 8 between items.
    QVBoxLayout* contentLayout() const { return m_layout; }

    // The card's background, border and shadow in rect (the whole cell),
    // for delegates that draw cards without widgets. Returns the body: the
    // part of rect inside the shadow margin.
    static QRectF paintFrame(QPainter& painter, const QRectF& rect, Style style, bool focused);
    static constexpr qreal kRadius = 16;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QVBoxLayout* m_layout;
    Style m_style = Style::Outlined;
    bool m_clickable = false;
};

}  // namespace ledravine::ui
