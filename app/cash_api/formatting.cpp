#include "cash_api/formatting.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <charconv>
#include <cstdlib>

namespace ledravine {

namespace {

// A whole decimal number with at most one sign and blanks around it; 0 when
// the text is anything else or does not fit in 64 bits.
qint64 readWholeNumber(const QString& text)
{
    const QByteArray digits = text.trimmed().toLatin1();
    const char* begin = digits.constData();
    const char* end = begin + digits.size();
    // from_chars reads a minus itself but no plus: skip a plus only when a
    // digit follows, or "+-5" would pass as a negative amount.
    if (end - begin > 1 && begin[0] == '+' && begin[1] >= '0' && begin[1] <= '9')
        ++begin;
    qint64 value = 0;
    const auto [stop, status] = std::from_chars(begin, end, value);
    if (status != std::errc() || stop != end || begin == end)
        return 0;
    return value;
}

}  // namespace

QString groupThousands(QString digits)
{
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(' '));
    return digits;
}

qint64 centsOf(const Json& value)
{
    if (value.is_number())
        return integerOf(value);
    if (value.is_string())
        return readWholeNumber(textOf(value));
    return 0;
}

std::optional<qint64> readTypedAmount(const QString& text)
{
    // Explicit classes rather than \d and \s, which reach every Unicode digit
    // and blank: the server reads ASCII digits and these blanks only.
    static const QRegularExpression shape(QRegularExpression::anchoredPattern(
        QStringLiteral(R"([ \t\r\n\x{00A0}\x{202F}\x{2009}]*(-?))"
                       R"(([0-9]{1,3}(?:[ \x{00A0}\x{202F}\x{2009}][0-9]{3}){1,3}|[0-9]{1,12}))"
                       R"((?:[.,]([0-9]{1,2}))?[ \t\r\n\x{00A0}\x{202F}\x{2009}]*)")));
    const QRegularExpressionMatch match = shape.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    QString units = match.captured(2);
    units.removeIf([](QChar c) { return !c.isDigit(); });
    // Twelve digits at most: the cents fit in 64 bits with room to spare.
    const qint64 cents = units.toLongLong() * 100 + match.captured(3).leftJustified(2, QLatin1Char('0')).toLongLong();
    return match.captured(1).isEmpty() ? cents : -cents;
}

QString money(const Json& cents)
{
    const qint64 value = centsOf(cents);
    // Work on the magnitude as unsigned so that the lowest 64-bit value has one.
    const quint64 magnitude = value < 0 ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
    const QString units = groupThousands(QString::number(magnitude / 100));
    const QString fraction = QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    return (value < 0 ? QStringLiteral("-") : QString()) + units + QLatin1Char(',') + fraction;
}

QString displayAmount(const Json& cents)
{
    return money(cents) + QStringLiteral(" F");
}

QString signedAmount(qint64 cents)
{
    return (cents > 0 ? QStringLiteral("+") : QString()) + displayAmount(Json(cents));
}

QString methodLabel(const Json& code)
{
    QString text = textOf(code);
    if (!code.is_string())
        return text;
    if (text == QLatin1String("especes"))
        return QStringLiteral("Espèces");
    if (text == QLatin1String("mobile_money"))
        return QStringLiteral("Mobile money");
    if (text == QLatin1String("carte"))
        return QStringLiteral("Carte");
    if (text == QLatin1String("virement"))
        return QStringLiteral("Virement");
    if (text == QLatin1String("cheque"))
        return QStringLiteral("Chèque");
    return text;
}

QString today(const QDateTime& localNow)
{
    return localNow.date().toString(Qt::ISODate);
}

QString shortDay(const QString& isoText)
{
    QDate day;
    const QString text = isoText.trimmed();
    if (text.size() == 10) {
        day = QDate::fromString(text, Qt::ISODate);
    } else {
        QString dateTimeText = text;
        if (dateTimeText.size() > 10 && dateTimeText.at(10) == QLatin1Char(' '))
            dateTimeText[10] = QLatin1Char('T');
        const QDateTime moment = QDateTime::fromString(dateTimeText, Qt::ISODateWithMs);
        if (moment.isValid())
            day = moment.timeSpec() == Qt::LocalTime ? moment.date() : moment.toUTC().date();
    }
    if (!day.isValid())
        return isoText;
    return QStringLiteral("%1/%2/%3")
        .arg(day.day(), 2, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.year());
}

}  // namespace ledravine
