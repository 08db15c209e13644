#pragma once

#include "ui/icons.h"
#include "ui/pressable.h"

namespace ledravine::ui {

class CircularProgress;

// A Material 3 push button: a 40-unit pill with an optional leading icon.
// Filled for the main action of a view, tonal for a strong secondary one,
// outlined for other actions, text for the least important ones ("Annuler",
// "Afficher la suite"), and a red text button for an action that undoes
// recorded work. Emits clicked() like any QAbstractButton.
class Button final : public Pressable
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Button)

public:
    enum class Variant { Filled, Tonal, Outlined, Text, DangerText };

    explicit Button(const QString& text, Variant variant = Variant::Filled, QWidget* parent = nullptr);
    Button(Icon icon, const QString& text, Variant variant = Variant::Filled, QWidget* parent = nullptr);
    ~Button() override;

    Variant variant() const { return m_variant; }
    void setVariant(Variant variant);

    Icon leadingIcon() const { return m_icon; }
    void setLeadingIcon(Icon icon);

    // While busy a small spinner stands where the icon is. Busy does not
    // disable the button: the owner decides that.
    bool isBusy() const { return m_busy; }
    void setBusy(bool busy);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool hasLeading() const { return m_busy || !m_icon.isNull(); }
    QColor contentColor() const;
    // The spinner is a child painted over the button: it takes the content
    // colour when that changes, never while the button paints (setting it
    // there would repaint the spinner, and the button under it, forever).
    void colourSpinner();
    QRectF leadingRect() const;

    Variant m_variant;
    Icon m_icon;
    bool m_busy = false;
    CircularProgress* m_spinner = nullptr;
};

}  // namespace ledravine::ui
