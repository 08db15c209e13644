#pragma once

#include "ui/card.h"
#include "ui/card_row.h"

class QHBoxLayout;

namespace ledravine::ui {

// A clickable card showing one CardRow, optionally followed by controls of
// its own at the right end (for example the two export buttons of a report
// card). Tapping the card outside those controls emits clicked(). Its
// accessible name is the row's title, its description the subtitle.
class ListCard final : public Card
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListCard)

public:
    explicit ListCard(const CardRow& row = {}, QWidget* parent = nullptr);
    ~ListCard() override;

    const CardRow& row() const { return m_row; }
    void setRow(const CardRow& row);

    // Appends a control after the painted row; the card keeps ownership.
    void addTrailingWidget(QWidget* widget);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF rowRect() const;

    CardRow m_row;
    QHBoxLayout* m_trailing;
};

}  // namespace ledravine::ui
