#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace ledravine {

// The one failure type of server access. Its text form is "Exception: "
// followed by a French message for the user, the form `clean` expects; a time
// limit reached gives a text that starts with "TimeoutException".
class CashError : public std::exception
{
public:
    enum class Kind { Refused, Network, Timeout };

    explicit CashError(QString message, Kind kind = Kind::Refused);

    // The message for the user, without any prefix.
    const QString& message() const { return m_message; }
    Kind kind() const { return m_kind; }
    bool isTimeout() const { return m_kind == Kind::Timeout; }

    // "Exception: <message>", or "TimeoutException: <message>" for a time-out.
    QString text() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    Kind m_kind;
    QByteArray m_what;
};

// The message shown to the user for an error: its text form with the first
// "Exception: " removed wherever it stands, or the time-out message when a
// time limit was reached.
QString clean(const std::exception& error);
QString clean(const std::exception_ptr& error);

// The fixed message shown for every time-out.
QString timeoutMessage();

}  // namespace ledravine
