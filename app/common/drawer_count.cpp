/*
 * Keeps the list of notes and coins a drawer is counted in, and turns the pieces counted into
 * amounts in cents. Text from the preferences and text from the editor both pass through
 * checkDenominations(), so the same rules and the same order apply to each. A DrawerCount pairs
 * that list with a parallel list of pieces, row by row, and its total is what ClosingCounts
 * compares with a recorded amount before giving a kept count back.
 */
#include "common/drawer_count.h"

#include "cash_api/formatting.h"
#include "cash_api/json.h"
#include "cash_api/preferences_store.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace ledravine {

namespace {

const QString notePrefix = QStringLiteral("note:");
const QString coinPrefix = QStringLiteral("coin:");

// A positive whole number of francs, as typed or stored; nothing otherwise.
std::optional<qint64> readFrancs(const QString& text)
{
    // Fifteen digits at most always fit in 64 bits, so toLongLong() cannot overflow. Signs,
    // decimals and grouping are refused; leading zeros pass, so "0500" reads as 500.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,15}$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const qint64 francs = text.toLongLong();
    if (francs <= 0)
        return std::nullopt;
    return francs;
}

// Strict order for the sort: two equal values give false both ways. Between a note and a coin of
// 500, the note comes first.
bool countedBefore(const Denomination& left, const Denomination& right)
{
    if (left.francs != right.francs)
        return left.francs > right.francs;
    return left.form == Denomination::Form::note && right.form == Denomination::Form::coin;
}

QString groupedFrancs(qint64 francs)
{
    return groupThousands(QString::number(francs));
}

}  // namespace

QString denominationLabel(const Denomination& denomination)
{
    const QString form =
        denomination.form == Denomination::Form::note ? QStringLiteral("Billet de ") : QStringLiteral("Pièce de ");
    return form + groupedFrancs(denomination.francs) + QStringLiteral(" F");
}

// This list does not go through checkDenominations(), so it has to be written in the order
// countedBefore() gives: largest first, the note of 500 before the coin of 500.
QList<Denomination> defaultDenominations()
{
    using Form = Denomination::Form;
    QList<Denomination> values;
    for (qint64 francs : {10'000, 5'000, 2'000, 1'000, 500})
        values.append({francs, Form::note});
    for (qint64 francs : {500, 250, 200, 100, 50, 25, 10, 5, 1})
        values.append({francs, Form::coin});
    return values;
}

QString denominationsText(const QList<Denomination>& denominations)
{
    QStringList parts;
    for (const Denomination& value : denominations)
        parts.append((value.form == Denomination::Form::note ? notePrefix : coinPrefix)
                     + QString::number(value.francs));
    return parts.join(QLatin1Char(','));
}

// Rewrites the stored entries as the editor's two lines and lets checkDenominations() judge them.
// "coin:500,note:500" becomes notes "500 " and coins "500 ", and comes back with the note first.
// One unknown prefix refuses the whole text, and an empty text is refused for holding no value.
std::optional<QList<Denomination>> denominationsFromText(const QString& stored)
{
    DenominationsEdit edit;
    for (const QString& part : stored.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString entry = part.trimmed();
        if (entry.startsWith(notePrefix))
            edit.notes += entry.mid(notePrefix.size()) + QLatin1Char(' ');
        else if (entry.startsWith(coinPrefix))
            edit.coins += entry.mid(coinPrefix.size()) + QLatin1Char(' ');
        else
            return std::nullopt;
    }
    DenominationsCheck checked = checkDenominations(edit);
    if (!checked.ok())
        return std::nullopt;
    return std::move(checked.denominations);
}

// A missing preference and an invalid one both give the defaults; the stored text itself is left
// as it is.
QList<Denomination> storedDenominations(const PreferencesStore& preferences)
{
    const std::optional<QString> stored = preferences.text(QString::fromLatin1(kDenominationsKey));
    if (stored) {
        if (std::optional<QList<Denomination>> values = denominationsFromText(*stored))
            return std::move(*values);
    }
    return defaultDenominations();
}

void storeDenominations(PreferencesStore& preferences, const QList<Denomination>& denominations)
{
    preferences.setText(QString::fromLatin1(kDenominationsKey), denominationsText(denominations));
}

DenominationsEdit editTexts(const QList<Denomination>& denominations)
{
    QStringList notes;
    QStringList coins;
    for (const Denomination& value : denominations)
        (value.form == Denomination::Form::note ? notes : coins).append(QString::number(value.francs));
    // The comma and blank between values count as one separator in checkDenominations(), so these
    // lines can be read back unchanged.
    return {notes.join(QStringLiteral(", ")), coins.join(QStringLiteral(", "))};
}

DenominationsCheck checkDenominations(const DenominationsEdit& edit)
{
    // A run of separators counts as one. As a blank separates, "10 000" is read as 10 and then
    // 000, and the 000 is refused.
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    DenominationsCheck check;
    const auto read = [&](const QString& line, Denomination::Form form) {
        const QString kindName =
            form == Denomination::Form::note ? QStringLiteral("billets") : QStringLiteral("pièces");
        for (const QString& entry : line.split(separators, Qt::SkipEmptyParts)) {
            const std::optional<qint64> francs = readFrancs(entry);
            if (!francs) {
                check.problem =
                    QStringLiteral("« ") + entry + QStringLiteral(" » n’est pas une valeur entière positive.");
                return false;
            }
            const Denomination value{*francs, form};
            // Compares value and form together: a note and a coin of 500 may coexist, while "500,
            // 0500" on one line is a duplicate.
            if (check.denominations.contains(value)) {
                check.problem = QStringLiteral("La valeur ") + groupedFrancs(*francs)
                    + QStringLiteral(" est en double parmi les ") + kindName + QLatin1Char('.');
                return false;
            }
            check.denominations.append(value);
        }
        return true;
    };
    // Stops at the first refusal, so a problem in the notes is reported before the coins are read.
    // The values gathered so far are cleared, so a refused check never carries a partial list.
    if (!read(edit.notes, Denomination::Form::note) || !read(edit.coins, Denomination::Form::coin)) {
        check.denominations.clear();
        return check;
    }
    if (check.denominations.isEmpty())
        check.problem = QStringLiteral("Indiquez au moins une valeur.");
    else if (check.denominations.size() > kMaxDenominations)
        check.problem = QStringLiteral("%1 valeurs au plus : la liste en compte %2.")
                            .arg(kMaxDenominations)
                            .arg(check.denominations.size());
    if (!check.ok()) {
        check.denominations.clear();
        return check;
    }
    std::stable_sort(check.denominations.begin(), check.denominations.end(), countedBefore);
    return check;
}

// The pieces are sized from the member, since the parameter has been moved from by then. This
// relies on m_denominations being declared before m_pieces.
DrawerCount::DrawerCount(QList<Denomination> denominations)
    : m_denominations(std::move(denominations))
    , m_pieces(m_denominations.size(), 0)
{
}

// An unknown row is ignored, and a count out of range is brought to the nearest bound: -3 becomes
// 0, 120,000 becomes 99,999.
void DrawerCount::setPieces(qsizetype row, qint64 pieces)
{
    if (row < 0 || row >= m_pieces.size())
        return;
    m_pieces[row] = std::clamp<qint64>(pieces, 0, kMaxPieces);
}

bool DrawerCount::isEmpty() const
{
    return std::all_of(m_pieces.cbegin(), m_pieces.cend(), [](qint64 pieces) { return pieces == 0; });
}

std::optional<qint64> DrawerCount::rowCents(qsizetype row) const
{
    if (row < 0 || row >= m_denominations.size())
        return std::nullopt;
    qint64 cents = 0;
    // Three notes of 10,000 give 10,000 × 100 × 3 = 3,000,000 cents. The checks matter because a
    // value may have 15 digits: 999,999,999,999,999 francs fit as cents, but 93 such pieces do
    // not.
    if (__builtin_mul_overflow(m_denominations[row].francs, qint64(100), &cents)
        || __builtin_mul_overflow(cents, m_pieces[row], &cents))
        return std::nullopt;
    return cents;
}

std::optional<qint64> DrawerCount::totalCents() const
{
    qint64 total = 0;
    for (qsizetype row = 0; row < m_denominations.size(); ++row) {
        const std::optional<qint64> cents = rowCents(row);
        // One row out of range leaves the whole total without a value, rather than a sum that
        // omits it. No rows at all give 0.
        if (!cents || __builtin_add_overflow(total, *cents, &total))
            return std::nullopt;
    }
    return total;
}

void DrawerCount::setDenominations(const QList<Denomination>& denominations)
{
    // The new pieces are built aside because the lookup needs the old values and the old pieces
    // still paired; replacing either list first would lose the counts. Matching is by value and
    // form, so rows may change place.
    QList<qint64> pieces(denominations.size(), 0);
    for (qsizetype row = 0; row < denominations.size(); ++row) {
        const qsizetype before = m_denominations.indexOf(denominations[row]);
        if (before >= 0)
            pieces[row] = m_pieces[before];
    }
    m_denominations = denominations;
    m_pieces = std::move(pieces);
}

QString plainAmount(qint64 cents)
{
    return money(Json(cents)).remove(QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char('.'));
}

QString differenceLine(qint64 counted, qint64 expected)
{
    qint64 difference = 0;
    // Positive when the drawer holds more than expected: 3,100,000 counted against 2,950,000
    // expected gives 150,000 cents, or 1,500 francs over.
    if (__builtin_sub_overflow(counted, expected, &difference))
        return {};
    return QStringLiteral("Écart avec le solde attendu : ") + signedAmount(difference);
}

std::optional<DrawerCount> ClosingCounts::countOf(const QString& day, qint64 countedCents) const
{
    const auto found = m_counts.constFind(day);
    // A total that is out of range has no value and so never equals the recorded amount. A
    // mismatch only withholds the count; it stays kept for that day.
    if (found == m_counts.cend() || found->totalCents() != countedCents)
        return std::nullopt;
    return *found;
}

}  // namespace ledravine
