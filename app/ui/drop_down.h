#pragma once

#include "seams/choice.h"

#include <QComboBox>
#include <QList>

namespace ledravine::ui {

// An outlined drop-down with a floating label, in the look of TextField.
// Each choice has a shown text and a value; screens read and set values,
// never indexes. valueChosen() reports the user's choices only. The wheel
// changes the choice only while the drop-down has focus; over an unfocused
// one it goes on to the enclosing page, which scrolls.
class DropDown final : public QComboBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DropDown)

public:
    using Choice = ledravine::Choice;

    explicit DropDown(const QString& label, QWidget* parent = nullptr);
    ~DropDown() override;

    QString label() const { return m_label; }
    void setLabel(const QString& label);

    // Replaces the choices; keeps the current value when it is still
    // offered, else shows the first choice.
    void setChoices(const QList<Choice>& choices);

    // The value of the shown choice; empty when none is shown.
    QString currentValue() const;
    // Shows the choice with this value. Returns false, and shows nothing,
    // when no choice has it.
    bool setCurrentValue(const QString& value);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The user chose this value (possibly the one already shown).
    void valueChosen(const QString& value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QString m_label;
};

}  // namespace ledravine::ui
