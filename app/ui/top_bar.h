#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace ledravine::ui {

class Badge;

// The 64-unit bar at the top of a page: a small square tile with the
// cash-register icon, the title in bold condensed type, and the page's
// actions at the right end (icon buttons, a spinner, a menu button) in the
// order they are added.
class TopBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TopBar)

public:
    explicit TopBar(const QString& title, QWidget* parent = nullptr);
    ~TopBar() override;

    QString title() const;
    void setTitle(const QString& title);

    // Appends an action at the right end; the bar takes ownership. Hidden
    // actions take no room, so a spinner added next to the refresh button can
    // stand in for it while the button is hidden.
    void addAction(QWidget* action);
    using QWidget::addAction;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_title;
    QHBoxLayout* m_actions;
};

}  // namespace ledravine::ui
