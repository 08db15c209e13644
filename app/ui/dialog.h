#pragma once

#include "ui/button.h"

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace ledravine::ui {

class IconButton;

// A modal Material dialog: a white card with rounded corners over a dimmed
// copy of the window it belongs to. The card has a fixed header (title and
// an optional close cross), a body that scrolls when it is too high, and a
// fixed footer with the buttons aligned to the right.
//
// A dismissible dialog (the default) closes with reject() when the user
// taps outside the card or presses Escape; a dialog that is not dismissible
// ignores both and closes only through its own buttons. At opening the focus
// goes to the first control of the body (or the last footer button) unless a
// control was given the focus before. Results come the
// QDialog way: exec(), or open() with finished()/accepted()/rejected().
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
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void coverWindow();
    void focusStart();
    void placeCard();

    QWidget* m_card;
    QHBoxLayout* m_header;
    QLabel* m_title;
    IconButton* m_close;
    QScrollArea* m_scroll;
    QVBoxLayout* m_body;
    QHBoxLayout* m_footer;
    QWidget* m_footerBox;
    QWidget* m_window = nullptr;
    int m_cardWidth = 480;
    int m_cardHeight = 0;
    bool m_dismissible = true;
};

}  // namespace ledravine::ui
