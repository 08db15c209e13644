#pragma once

#include <QListView>

namespace ledravine::ui {

class CardDelegate;

// A list view that shows its model's items as cards (CardDelegate) on the
// page background, scrolls by pixel and reports a chosen card by a click, by
// Enter/Return/Space on the current one or by the card's accessible press
// action. Items are laid out with uniform sizes so thousands of rows cost
// nothing until they are shown. Assistive tools see one list item per row,
// named after its texts, that reports itself invisible and off screen while
// the list is hidden.
class CardList final : public QListView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CardList)

public:
    explicit CardList(QWidget* parent = nullptr);
    ~CardList() override;

    CardDelegate* cardDelegate() const { return m_delegate; }

    // Makes `index` current and emits cardActivated(), as a click on its card
    // does. An index that is not a row of the shown list is ignored.
    void activateCard(const QModelIndex& index);

Q_SIGNALS:
    // The user chose this card.
    void cardActivated(const QModelIndex& index);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CardDelegate* m_delegate;
};

}  // namespace ledravine::ui
