#pragma once

#include <QWidget>

class QLabel;

namespace ledravine::ui {

// A section's heading: the title in large bold condensed type taking the free
// width, and an optional control at the right end of the same row.
class SectionHeading final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SectionHeading)

public:
    explicit SectionHeading(const QString& title, QWidget* trailing = nullptr, QWidget* parent = nullptr);
    ~SectionHeading() override;

    QString title() const;

private:
    QLabel* m_title;
};

}  // namespace ledravine::ui
