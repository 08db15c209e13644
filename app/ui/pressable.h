#pragma once

#include <QAbstractButton>

class QPainterPath;

namespace ledravine::ui {

// Base of every control the user presses: buttons, chips, switches,
// navigation entries, segments and clickable cards. It gives them the same
// feel: a pointing-hand cursor, the Material state layer (hover, focus,
// press), a focus ring shown only when focus came from the keyboard, and
// activation by Enter/Return as well as Space. Assistive tools press (or
// toggle) it through its accessible actions exactly as a click does; one that
// takes no focus offers no action.
class Pressable : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Pressable)

public:
    ~Pressable() override;

    // True when the control took focus from the keyboard (Tab, arrow keys,
    // shortcut) and draws its focus ring; a click or setFocus() shows none.
    bool showsFocusRing() const { return m_keyboardFocus && hasFocus(); }

protected:
    explicit Pressable(QWidget* parent = nullptr);

    // Opacity of the state layer over the content colour: 0 at rest, then
    // hover 8 %, keyboard focus 10 %, pressed 12 %.
    qreal stateLayerOpacity() const;
    // Fills shape with the content colour at the state layer opacity.
    void paintStateLayer(QPainter& painter, const QPainterPath& shape, const QColor& content) const;
    // A 2-unit ring 2 units outside shape, when showsFocusRing().
    void paintFocusRing(QPainter& painter, const QPainterPath& shape) const;

    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool m_keyboardFocus = false;
};

}  // namespace ledravine::ui
