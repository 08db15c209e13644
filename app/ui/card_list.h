#pragma once

#include <QListView>

namespace ledravine::ui {

class CardDelegate;

// A list view that shows its model's items as cards (CardDelegate) on the
// page background, scrolls by pixel and reports a chosen card by a click or
// by Enter/Return/Space on the current one. Items are laid out with uniform
// sizes so thousands of rows cost nothing until they are shown.
class CardList final : public QListView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CardList)

public:
    explicit CardList(QWidget* parent = nullptr);
    ~CardList() override;

    CardDelegate* cardDelegate() const { return m_delegate; }

Q_SIGNALS:
    // The user chose this card.
    void cardActivated(const QModelIndex& index);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    CardDelegate* m_delegate;
};

}  // namespace ledravine::ui
