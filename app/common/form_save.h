#pragma once

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace ledravine {

// How a form ended, as the code that opened it learns it.
struct FormResult
{
    enum class Outcome {
        // Closed without saving (cross, "Retour", Escape).
        Cancelled,
        // Saved: the form closed with its success.
        Saved,
        // Closed while its save ran, which then succeeded.
        SavedAfterClose,
        // Closed while its save ran, which then failed with `message`.
        FailedAfterClose,
    };

    Outcome outcome = Outcome::Cancelled;
    // The cleaned failure of a save that ended after the form closed.
    QString message;

    bool saved() const { return outcome == Outcome::Saved || outcome == Outcome::SavedAfterClose; }
};

// The one way a form saves: busy while the request runs, the error line
// cleared when it starts, the request sent once, success reported by
// succeeded(); on failure the cleaned message goes to error() and the form
// keeps everything typed. A second run while one runs is ignored.
//
// A form may close while its save runs: the request is not recalled, and
// resultAfterClose() tells its opener how it ended, so that a success or a
// failure is never lost to the user.
class FormSave final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FormSave)

public:
    explicit FormSave(QObject* parent = nullptr);
    ~FormSave() override;

    bool busy() const { return m_busy; }
    // The red line of the form; "" when none.
    const QString& error() const { return m_error; }
    // A message of the form's own (a local check, a search that failed).
    void setError(const QString& message);

    // Runs `request` once: true when it succeeded. Never fails.
    QCoro::Task<bool> run(std::function<QCoro::Task<>()> request);

    // For the opener of a form that has closed without success: Cancelled
    // when no save was running, otherwise waits for that save and tells how
    // it ended.
    QCoro::Task<FormResult> resultAfterClose();

Q_SIGNALS:
    void changed();
    // The request succeeded.
    void succeeded();
    // A run ended, with or without success.
    void ended(bool success);

private:
    bool m_busy = false;
    QString m_error;
};

}  // namespace ledravine
