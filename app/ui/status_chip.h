#pragma once

#include <QWidget>

namespace ledravine::ui {

// A small pill that states a status ("Soldé", "Montant à vérifier") in the
// colours of its tone. Not interactive; its accessible name is its text.
class StatusChip final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusChip)

public:
    enum class Tone { Neutral, Info, Success, Warning, Error };

    explicit StatusChip(const QString& text, Tone tone = Tone::Neutral, QWidget* parent = nullptr);
    ~StatusChip() override;

    QString text() const { return m_text; }
    void setText(const QString& text);
    Tone tone() const { return m_tone; }
    void setTone(Tone tone);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    Tone m_tone;
};

}  // namespace ledravine::ui
