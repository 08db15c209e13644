#pragma once

#include "ui/button.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <memory>

class QElapsedTimer;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace ledravine::ui {

class FlowLayout;
class IconButton;

// A modal Material dialog: a white card with rounded corners over the dimmed
// window it belongs to. It is drawn inside that window, as a child covering
// it (no separate top-level window, so no compositor is needed for the dim):
// clicks cannot reach the screen behind, Tab cycles within the dialog, the
// focus comes back where it was when it closes, and a message bar of the
// window stays above it. The card has a fixed header (title and an optional
// close cross), a body that scrolls when it is too high, and a fixed footer
// whose buttons are aligned to the right and wrap onto further rows when
// they do not fit one.
//
// The dialog lives as long as the widget it was opened over (the `parent`
// given), even though it is drawn in that widget's window. Without a parent
// it is a window of its own.
//
// A dismissible dialog (the default) closes with reject() when the user
// taps outside the card or presses Escape; a dialog that is not dismissible
// ignores both and closes only through its own buttons. A tap outside just
// after opening (the second half of a double click that opened it) is
// ignored; the application's ClickGuard keeps the rest of such a double click
// from pressing anything, inside the card or behind a dialog that closed.
// At opening the focus goes to the control given it before, else to the
// first control of the body, else to the main button (the filled one, or the
// last), and shows as it does after Tab. Results come the QDialog way:
// exec(), or open() with finished()/accepted()/rejected().
class Dialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Dialog)

public:
    explicit Dialog(const QString& title, QWidget* parent = nullptr);
    ~Dialog() override;

    QString title() const;
    void setTitle(const QString& title);

    bool isDismissible() const { return m_dismissible; }
    void setDismissible(bool dismissible);

    // The cross at the right of the header; pressing it rejects the dialog.
    void setCloseButtonVisible(bool visible);
    IconButton* closeButton() const { return m_close; }

    // Where the content goes; it scrolls vertically when the card is too
    // small for it.
    QVBoxLayout* bodyLayout() const { return m_body; }

    // Appends a footer button (left to right, the whole row aligned right).
    // The dialog owns it; connect its clicked() to accept(), reject() or work.
    Button* addButton(const QString& text, Button::Variant variant = Button::Variant::Text);
    Button* addButton(Icon icon, const QString& text, Button::Variant variant);

    // Puts `widget` between the scrolling body and the footer, where it
    // stays in sight however far the body is scrolled (a form's error
    // line). The dialog owns it; a hidden one takes no room.
    void addAboveFooter(QWidget* widget);

    // Card width (default 480) and height; a height of 0 fits the content.
    // Both shrink to leave a margin inside the window.
    void setCardSize(int width, int height = 0);
    // The card, for tests and screenshots.
    QWidget* card() const { return m_card; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void coverWindow();
    // Height of the footer's rows of buttons in a card this wide.
    int footerHeight(int cardWidth) const;
    bool justOpened() const;
    // The control the focus starts on when the dialog opens, null if none.
    QWidget* startControl() const;
    void focusStart();
    void placeCard();

    QWidget* m_card;
    QHBoxLayout* m_header;
    QLabel* m_title;
    IconButton* m_close;
    QScrollArea* m_scroll;
    QVBoxLayout* m_body;
    FlowLayout* m_footer;
    QWidget* m_footerBox;
    QList<QWidget*> m_aboveFooter;
    // The window the dialog covers; null for a dialog that is a window.
    QWidget* m_window = nullptr;
    // Where the focus was before the dialog took it.
    QPointer<QWidget> m_previousFocus;
    std::unique_ptr<QElapsedTimer> m_shownFor;
    int m_cardWidth = 480;
    int m_cardHeight = 0;
    bool m_dismissible = true;
};

}  // namespace ledravine::ui
