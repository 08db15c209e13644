/*
 * Gives a server failure its prefixed text form, then strips that prefix again when an exception
 * has to become a message for the user.
 */
#include "cash_api/cash_error.h"

namespace ledravine {

namespace {
const QString kExceptionPrefix = QStringLiteral("Exception: ");
}

// m_what comes last because text() reads m_message and m_kind, which must already be set.
CashError::CashError(QString message, Kind kind)
    : m_message(std::move(message))
    , m_kind(kind)
    , m_what(text().toUtf8())
{
}

QString CashError::text() const
{
    if (m_kind == Kind::Timeout)
        return QStringLiteral("TimeoutException: ") + m_message;
    return kExceptionPrefix + m_message;
}

QString timeoutMessage()
{
    return QStringLiteral("Le serveur met trop de temps à répondre. Réessayez dans quelques secondes.");
}

QString clean(const std::exception& error)
{
    const auto* cashError = dynamic_cast<const CashError*>(&error);
    QString text = cashError ? cashError->text() : QString::fromUtf8(error.what());
    const bool timedOut = (cashError && cashError->isTimeout()) || text.startsWith(QStringLiteral("TimeoutException"));
    // Must return before the removal below: "TimeoutException: x" also contains the prefix and
    // would come out as "Timeoutx".
    if (timedOut)
        return timeoutMessage();
    const qsizetype at = text.indexOf(kExceptionPrefix);
    if (at >= 0)
        text.remove(at, kExceptionPrefix.size());
    return text;
}

QString clean(const std::exception_ptr& error)
{
    if (!error)
        return {};
    try {
        // Rethrowing gives access to the exception behind the pointer, so the other overload can
        // read it.
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        return clean(failure);
    } catch (...) {
        qWarning("A failure of an unknown type was shown as unexpected");
        return QStringLiteral("Erreur inattendue.");
    }
}

}  // namespace ledravine
