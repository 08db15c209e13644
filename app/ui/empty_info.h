#pragma once

#include <QWidget>

class QLabel;

namespace ledravine::ui {

// The panel that stands in for a list with nothing to show: one message on a
// light tinted background, full width, with room around it.
class EmptyInfo final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EmptyInfo)

public:
    explicit EmptyInfo(const QString& message, QWidget* parent = nullptr);
    ~EmptyInfo() override;

    QString message() const;
    void setMessage(const QString& message);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_text;
};

}  // namespace ledravine::ui
