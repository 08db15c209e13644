#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace ledravine {

class PreferencesStore;

// Counting the drawer note by note and coin by coin: the values the shop
// counts in, the count itself and the counts kept for the closings made on
// this workstation.

// A note or a coin of a whole number of francs.
struct Denomination
{
    enum class Form { note, coin };

    qint64 francs = 0;
    Form form = Form::note;

    bool operator==(const Denomination&) const = default;
};

// "Billet de 10 000 F", "Pièce de 500 F".
QString denominationLabel(const Denomination& denomination);

// The CFA franc series: notes of 10 000, 5 000, 2 000, 1 000 and 500, coins
// of 500, 250, 200, 100, 50, 25, 10, 5 and 1.
QList<Denomination> defaultDenominations();

// The preference that holds the shop's values.
inline constexpr const char* kDenominationsKey = "ledravine_denominations";
// The most values a list may hold.
inline constexpr int kMaxDenominations = 30;
// A count field takes 0 to this many pieces.
inline constexpr qint64 kMaxPieces = 99'999;

// The values as the preference stores them: "note:10000,coin:500".
QString denominationsText(const QList<Denomination>& denominations);
// The values of a stored preference, in the order they are counted; nothing
// when the text is not a valid list (the caller falls back to the defaults).
std::optional<QList<Denomination>> denominationsFromText(const QString& stored);

// The shop's values: the preference when it holds a valid list, the defaults
// otherwise.
QList<Denomination> storedDenominations(const PreferencesStore& preferences);
void storeDenominations(PreferencesStore& preferences, const QList<Denomination>& denominations);

// What the values editor reads: the notes and the coins as two lines of whole
// numbers separated by commas, semicolons or blanks.
struct DenominationsEdit
{
    QString notes;
    QString coins;
};
DenominationsEdit editTexts(const QList<Denomination>& denominations);

// The list the editor's lines give, largest first (a note before a coin of the
// same value), or the French reason they are refused.
struct DenominationsCheck
{
    QList<Denomination> denominations;
    QString problem;

    bool ok() const { return problem.isEmpty(); }
};
DenominationsCheck checkDenominations(const DenominationsEdit& edit);

// The number of each value found in the drawer. Every figure is worked out
// in cents; a sum that would leave the 64-bit range gives nothing.
class DrawerCount
{
public:
    DrawerCount() = default;
    explicit DrawerCount(QList<Denomination> denominations);

    const QList<Denomination>& denominations() const { return m_denominations; }
    qsizetype size() const { return m_denominations.size(); }

    qint64 pieces(qsizetype row) const { return m_pieces.value(row); }
    // Keeps `pieces` within 0 and kMaxPieces.
    void setPieces(qsizetype row, qint64 pieces);
    bool isEmpty() const;

    // The value of one row, and of the whole drawer.
    std::optional<qint64> rowCents(qsizetype row) const;
    std::optional<qint64> totalCents() const;

    // Takes other values: the count of a value found in both stays, the
    // others start at 0.
    void setDenominations(const QList<Denomination>& denominations);

    bool operator==(const DrawerCount&) const = default;

private:
    QList<Denomination> m_denominations;
    QList<qint64> m_pieces;
};

// Cents written as the closing's counted field takes them: units, a point and
// two decimals, no grouping ("31000.00", "-25.00").
QString plainAmount(qint64 cents);

// "Écart avec le solde attendu : " and the signed difference between
// `counted` and `expected` cents ("+1 500,00 F"); "" when it is out of range.
QString differenceLine(qint64 counted, qint64 expected);

// The drawer counts behind the closings sent from this workstation, by day,
// kept as long as the application runs.
class ClosingCounts
{
public:
    void keep(const QString& day, const DrawerCount& count) { m_counts.insert(day, count); }
    void forget(const QString& day) { m_counts.remove(day); }
    // The count of `day` when it adds up to `countedCents`, the amount the
    // server recorded: a count that does not match the closing is not its.
    std::optional<DrawerCount> countOf(const QString& day, qint64 countedCents) const;

private:
    QMap<QString, DrawerCount> m_counts;
};

}  // namespace ledravine
