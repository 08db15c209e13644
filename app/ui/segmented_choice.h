#pragma once

#include <QList>
#include <QWidget>

class QAbstractButton;
class QHBoxLayout;

namespace ledravine::ui {

// A Material segmented button with one selected value ("Partiel" /
// "Complet"). The selected segment is tinted and carries a check mark. With
// the keyboard, Left/Right move to the neighbour and choose it, Space or
// Enter choose the focused segment. valueChanged() reports the user's
// changes only.
class SegmentedChoice final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SegmentedChoice)

public:
    struct Segment
    {
        QString text;
        QString value;
    };

    explicit SegmentedChoice(QWidget* parent = nullptr);
    ~SegmentedChoice() override;

    // Replaces the segments; keeps the selected value when it is still
    // offered, else selects the first segment.
    void setSegments(const QList<Segment>& segments);
    int count() const { return int(m_buttons.size()); }
    // The segment's button, for tests and accessibility; null when out of range.
    QAbstractButton* segmentButton(int index) const;

    // The selected value; empty when there is no segment.
    QString value() const;
    // Selects the segment with this value, without emitting valueChanged().
    // Returns false, changing nothing, when no segment has it.
    bool setValue(const QString& value);

Q_SIGNALS:
    void valueChanged(const QString& value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // choose() is the user's act and reports a change; select() only marks.
    void choose(int index);
    void select(int index);

    QHBoxLayout* m_layout;
    QList<QAbstractButton*> m_buttons;
    QList<QString> m_values;
    int m_selected = -1;
};

}  // namespace ledravine::ui
