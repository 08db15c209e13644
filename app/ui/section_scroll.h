#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace ledravine::ui {

// A section's items in one vertically scrolling column, 18 from every edge,
// centred and at most 1200 wide.
class SectionScroll final : public QScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SectionScroll)

public:
    static constexpr int margin = 18;
    static constexpr int maximumWidth = 1200;

    explicit SectionScroll(QWidget* parent = nullptr);
    ~SectionScroll() override;

    // Where the section adds its items, top to bottom.
    QVBoxLayout* items() const { return m_items; }

private:
    QVBoxLayout* m_items;
};

}  // namespace ledravine::ui
