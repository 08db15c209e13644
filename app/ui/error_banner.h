#pragma once

#include <QWidget>

class QLabel;

namespace ledravine::ui {

class Button;

// The banner under the top bar that shows why the last load failed, with
// the button "Réessayer". It is visible exactly while it has a message.
class ErrorBanner final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ErrorBanner)

public:
    explicit ErrorBanner(QWidget* parent = nullptr);
    ~ErrorBanner() override;

    QString message() const;
    // Shows the banner with message, or hides it when message is empty.
    void setMessage(const QString& message);

    Button* retryButton() const { return m_retry; }

Q_SIGNALS:
    // The user pressed "Réessayer".
    void retryRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_text;
    Button* m_retry;
};

}  // namespace ledravine::ui
