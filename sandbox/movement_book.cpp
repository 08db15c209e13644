/*
 * Records cash movements and carries them through their later changes: cancelling, reconciling,
 * correcting and moving to another document. Each write first loads and checks the current state,
 * then updates the movement and what derives from it inside one transaction, and finally reads the
 * movement back for the reply. Document figures are refreshed through the catalog and closings
 * recomputed through the ledger, before the commit so that a refusal there stops the whole change.
 * Listing pages through movements by day and id, and remembers where a page ended so that the next
 * can start there.
 */
#include "movement_book.h"

#include "accounts.h"
#include "amount_text.h"
#include "api_error.h"
#include "body_fields.h"
#include "database.h"
#include "day_ledger.h"
#include "document_catalog.h"
#include "movement_rows.h"
#include "query_fields.h"
#include "sql_filter.h"

#include <algorithm>
#include <array>
#include <optional>

namespace ledravine::sandbox {

namespace {

// The kind decides the rules in create(): a versement needs a client or a document, a depense
// needs a label and a category, and fonds and sortie must be in cash. Only a versement can later
// be corrected, reconciled or reallocated.
constexpr std::array kinds = {std::string_view("versement"), std::string_view("depense"), std::string_view("fonds"),
                              std::string_view("sortie")};
constexpr std::array methods = {std::string_view("especes"), std::string_view("mobile_money"),
                                std::string_view("carte"), std::string_view("virement"), std::string_view("cheque")};

// The match is exact, so a different case or a stray space is refused.
template <std::size_t N>
bool isOneOf(const std::string& value, const std::array<std::string_view, N>& allowed)
{
    return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

// Cash is booked on a day that has come, and not before the cash book's era:
// anything else is a mistyped year.
std::string requiredDay(const BodyFields& fields, const std::string& today)
{
    // The shape comes first because the two comparisons below work on text, which follows the
    // calendar only for ISO days. Both limits are accepted themselves: today and the earliest day
    // are valid.
    std::string day = trimmed(fields.text("operation_day", 32));
    if (!isIsoDay(day))
        throw ApiError(422, "Date d’opération invalide : AAAA-MM-JJ attendu.");
    if (day > today)
        throw ApiError(422, "Date d’opération à venir : une opération se saisit au plus tard le jour même.");
    if (day < earliestBookedDay)
        throw ApiError(422, "Date d’opération trop ancienne : le " + std::string(earliestBookedDay) + " au plus tôt.");
    return day;
}

std::string requiredMethod(const BodyFields& fields)
{
    std::string method = fields.text("method", 32);
    if (!isOneOf(method, methods))
        throw ApiError(422, "Mode de paiement inconnu : especes, mobile_money, carte, virement ou cheque.");
    return method;
}

std::string requiredMode(const BodyFields& fields)
{
    std::string mode = fields.text("mode", 16);
    // A missing mode counts as a partial payment, so other kinds of movement can leave it out.
    if (mode.empty())
        return "partiel";
    if (mode != "partiel" && mode != "solde")
        throw ApiError(422, "Mode de règlement inconnu : partiel ou solde.");
    return mode;
}

// The typed amount of a movement, in cents, above zero.
std::int64_t typedAmount(const std::optional<std::string>& text)
{
    // A null and a blank amount get the same message, distinct from the one for text that cannot
    // be read.
    if (!text || trimmed(*text).empty())
        throw ApiError(422, "Indiquez un montant.");
    const std::int64_t cents = requiredAmount(*text, "Montant illisible : écrivez par exemple 12345.50 ou 12 345,50.");
    if (cents <= 0)
        throw ApiError(422, "Le montant doit être supérieur à zéro.");
    return cents;
}

// The amount of a customer payment. "solde" takes what is left to pay on the
// document; a typed amount may not exceed it when the document's net comes from
// Sage's header (an estimate from the lines or an unknown amount is no ground to
// refuse). `ownShare` is the payment's own current amount when it is corrected.
std::int64_t paymentAmount(const std::string& mode, const std::optional<std::string>& text,
                           const std::optional<DocumentState>& doc, std::int64_t ownShare)
{
    // In this mode the typed text is not looked at, even when there is one: the amount comes from
    // the document alone.
    if (mode == "solde") {
        if (!doc)
            throw ApiError(422, "Le mode « solde » demande une pièce Sage.");
        if (doc->amountSource != "sage_entete") {
            throw ApiError(422,
                           "Le solde ne se calcule que sur le net à payer de l’en-tête Sage : saisissez le "
                           "montant.");
        }
        // When a payment is corrected, its current amount is added back first. With 10000 open and
        // 8000 unreconciled, 3000 of it from this payment, the new amount becomes 2000 + 3000 =
        // 5000.
        const std::int64_t available = doc->available(ownShare);
        if (available <= 0)
            throw ApiError(409, "Cette pièce est déjà soldée.");
        return available;
    }
    const std::int64_t amount = typedAmount(text);
    // An amount equal to what is available passes. Without a document, or with a net that does not
    // come from Sage's header, no upper limit applies here. The message shows 0 rather than a
    // negative remainder.
    if (doc && doc->amountSource == "sage_entete" && amount > doc->available(ownShare)) {
        throw ApiError(409,
                       "Le montant dépasse le reste à payer de la pièce ("
                           + amountLabel(std::max<std::int64_t>(0, doc->available(ownShare))) + ").");
    }
    return amount;
}

}  // namespace

// A movement as it stood when loaded. The checks read it, and correct() keeps one copy for the old
// values and changes another for the new ones.
struct MovementBook::Stored
{
    std::int64_t id;
    std::string kind;
    std::string day;
    std::int64_t amount;
    std::string method;
    std::string mode;
    std::string label;
    std::string clientCode;
    std::string docKey;
    std::string note;
    std::string externalRef;
    bool voided;
    bool reconciled;
    std::int64_t revision;

    // Holds just what correct() may change, and is stored as the before and after of a correction.
    // A field that becomes correctable has to be added here too, or the history will not show its
    // change. The revision has its own column.
    Json correctedValues() const
    {
        return Json{{"amount_cents", amount}, {"mode", mode}, {"method", method},           {"operation_day", day},
                    {"label", label},         {"note", note}, {"external_ref", externalRef}};
    }
};

MovementBook::Stored MovementBook::load(std::int64_t id)
{
    auto row = m_db.query(
        "SELECT id, kind, operation_day, amount_cents, method, mode, label, client_code, doc_key, note, external_ref, "
        "voided, reconciled, revision FROM movements WHERE id = ?",
        id);
    if (!row.step())
        throw ApiError(404, "Mouvement introuvable.");
    // Filled by position: the column list above, these reads and the members of Stored must keep
    // the same order.
    return Stored{row.integer(0), row.text(1),          row.text(2),          row.integer(3), row.text(4),
                  row.text(5),    row.text(6),          row.text(7),          row.text(8),    row.text(9),
                  row.text(10),   row.integer(11) != 0, row.integer(12) != 0, row.integer(13)};
}

Json MovementBook::reply(std::int64_t id)
{
    // The step is not tested because callers pass an id they have just loaded, inserted or found;
    // an unknown id has to be refused before this.
    auto row = m_db.query(std::string(movementSelect) + "WHERE m.id = ?", id);
    row.step();
    return Json{{"item", movementJson(row, m_ledger.lockedUntil())}};
}

void MovementBook::afterChange(const std::string& docKey, const std::string& day)
{
    // Runs after the movement is updated and before the commit, since both recomputations read the
    // tables. A movement without a document has no figures to refresh.
    if (!docKey.empty())
        m_documents.refresh(docKey);
    // An open day has no closing to correct. `day` is the day the movement was on before the
    // change; correct() deals with a new day itself.
    if (m_ledger.isLocked(day))
        m_ledger.recloseCovering(day);
}

MovementBook::Recorded MovementBook::create(const Caller& caller, const Json& body)
{
    const BodyFields fields(body);
    const std::string requestId = trimmed(fields.text("request_id", 128));
    if (requestId.empty())
        throw ApiError(422, "Identifiant de saisie (« request_id ») manquant.");
    // A repeat answers the movement recorded first, to its author only:
    // another account would get someone else's entry, and learn it exists.
    if (auto known = m_db.query("SELECT id, author FROM movements WHERE request_id = ?", requestId); known.step()) {
        if (known.text(1) != caller.username)
            throw ApiError(409, "Cet identifiant de saisie (« request_id ») a déjà servi pour un autre compte.");
        // Answered before the rest of the body is checked, so a repeat still succeeds if its day
        // has been closed since the first attempt. The other fields are not compared with the
        // recorded movement.
        return Recorded{reply(known.integer(0)), true};
    }

    const std::string kind = fields.text("kind", 32);
    if (!isOneOf(kind, kinds))
        throw ApiError(422, "Type de mouvement inconnu : versement, depense, fonds ou sortie.");
    const std::string day = requiredDay(fields, localDay(m_now()));
    const std::string method = requiredMethod(fields);
    const std::string mode = requiredMode(fields);
    const auto amountText = fields.textOrNull("amount", 64);
    std::string docKey = trimmed(fields.text("doc_key", 128));
    std::string clientCode = trimmed(fields.text("client_code", 64));
    const std::string label = trimmed(fields.text("label"));
    const std::string category = trimmed(fields.text("category", 200));
    const std::string payee = trimmed(fields.text("payee", 200));
    const std::string note = trimmed(fields.text("note", 2000));
    const std::string externalRef = trimmed(fields.text("external_ref", 200));

    std::optional<DocumentState> doc;
    if (kind == "versement") {
        if (!docKey.empty()) {
            // The document decides the client: a client code sent along must agree with it, and a
            // missing one is filled in. The stored movement thus has the client's code either way,
            // which reallocate() relies on when it compares clients.
            doc = m_documents.find(docKey);
            if (!doc)
                throw ApiError(404, "Pièce Sage introuvable : " + docKey + ".");
            if (!clientCode.empty() && clientCode != doc->clientCode)
                throw ApiError(422, "Le compte client ne correspond pas à celui de la pièce.");
            clientCode = doc->clientCode;
        } else if (clientCode.empty()) {
            throw ApiError(422, "Choisissez un compte client ou une pièce Sage pour ce versement.");
        } else if (!m_documents.clientExists(clientCode)) {
            throw ApiError(404, "Compte client introuvable : " + clientCode + ".");
        }
    } else {
        if (!docKey.empty() || !clientCode.empty() || mode == "solde")
            throw ApiError(422, "Seul un versement client se rattache à une pièce ou à un compte client.");
        if ((kind == "fonds" || kind == "sortie") && method != "especes")
            throw ApiError(422, "Un fond de caisse ou une sortie de caisse se fait en espèces.");
        if (kind == "depense" && label.empty())
            throw ApiError(422, "Indiquez le libellé de la dépense.");
        if (kind == "depense" && category.empty())
            throw ApiError(422, "Indiquez la catégorie de la dépense.");
    }
    // The own share is 0 because a new payment is not yet part of the document's unreconciled sum.
    const std::int64_t amount = kind == "versement" ? paymentAmount(mode, amountText, doc, 0) : typedAmount(amountText);
    // Refused whatever the caller's rights, unlike cancelling or correcting, which the correction
    // right allows on a locked day. As the day is open, no closing has to be computed again after
    // the insert.
    if (m_ledger.isLocked(day))
        throw ApiError(409, "La journée du " + day + " est clôturée : aucune saisie n’est possible.");

    Transaction unit(m_db);
    runInRange(m_db,
               "INSERT INTO movements(request_id, kind, operation_day, amount_cents, method, mode, label, client_code, "
               "doc_key, category, payee, external_ref, note, author, created_at) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               requestId, kind, day, amount, method, kind == "versement" ? mode : std::string("partiel"), label,
               clientCode, docKey, category, payee, externalRef, note, caller.username, timestamp(m_now()));
    // Read straight after the insert, as a later insert on the same connection would replace the
    // value.
    const std::int64_t id = m_db.lastInsertId();
    // Inside the transaction, so that a total out of range is thrown before the commit and the
    // movement is not kept.
    if (!docKey.empty())
        m_documents.refresh(docKey);
    unit.commit();
    return Recorded{reply(id), false};
}

Json MovementBook::list(const Query& query)
{
    const QueryFields fields(query);
    const std::string from = fields.day("date_from", "Date de début invalide : AAAA-MM-JJ attendu.");
    const std::string to = fields.day("date_to", "Date de fin invalide : AAAA-MM-JJ attendu.");
    const std::string kind =
        fields.choice("kind", {"versement", "depense", "fonds", "sortie"}, "Type de mouvement inconnu.");
    const std::string docKey = fields.text("doc_key");
    const std::string clientCode = fields.text("client_code");
    const auto limit = fields.integer("limit", 100, 1, 1000, "Limite invalide : de 1 à 1000.");
    const auto offset = fields.integer("offset", 0, 0, 1'000'000'000, "Décalage invalide.");

    // Taken before the first statement: what is read holds at least every
    // write this generation counts.
    const std::uint64_t generation = m_db.generation();
    // The movements asked for, from `firstDay` on.
    const auto movementRows = [&](const std::string& firstDay) {
        // Built by a function because two versions may be needed: one from the start of the
        // period, for the count, and one from a later day, for the page. The order of the
        // conditions is also the order in which their values are bound.
        SqlFilter rows;
        if (!firstDay.empty())
            rows.add("m.operation_day >= ?", {firstDay});
        if (!to.empty())
            rows.add("m.operation_day <= ?", {to});
        if (!kind.empty())
            rows.add("m.kind = ?", {kind});
        if (!docKey.empty())
            rows.add("m.doc_key = ?", {docKey});
        if (!clientCode.empty())
            rows.add("m.client_code = ?", {clientCode});
        return rows;
    };
    const SqlFilter rows = movementRows(from);
    // The same limits as above, but on the columns of day_counts, which are named without the m.
    // prefix. A new filter on day or kind must go into both, or the total will not agree with the
    // rows.
    SqlFilter days;
    if (!from.empty())
        days.add("day >= ?", {from});
    if (!to.empty())
        days.add("day <= ?", {to});
    if (!kind.empty())
        days.add("kind = ?", {kind});

    // Day and kind alone are counted from the per-day figures, so that a long
    // period never means counting every movement in it.
    const bool byDayOnly = docKey.empty() && clientCode.empty();
    // SUM gives NULL when no day matches, which COALESCE turns into a total of 0.
    auto count = byDayOnly ? m_db.prepare("SELECT COALESCE(SUM(n), 0) FROM day_counts" + days.where())
                           : m_db.prepare("SELECT COUNT(*) FROM movements m" + rows.where());
    (byDayOnly ? days : rows).bindTo(count);
    count.step();
    const std::int64_t total = count.integer(0);

    // Read once, so that the rows and the reply's locked_until agree.
    const std::string locked = m_ledger.lockedUntil();
    // The page after one already read starts after that one's last row: the
    // same rows as the offset gives while nothing changed, found by the index
    // at any depth.
    const std::string filter = from + '\n' + to + '\n' + kind + '\n' + docKey + '\n' + clientCode;
    // The limit is not part of the filter text because only the end position matters: after rows 1
    // to 100, a request at offset 100 can continue with any limit. Offset 0 has no page before it.
    const std::optional<PageEnds::Key> start =
        offset > 0 ? m_pageEnds.before(filter, offset, generation) : std::nullopt;
    // Started from the last row's day rather than the period's first one, so
    // that the index search starts there too.
    SqlFilter pageRows = start ? movementRows(start->day) : rows;
    // Comparing day and id as a pair keeps the rest of the last row's day. After id 41 on
    // 2024-05-03, the page goes on with higher ids of that day and then with later days. Comparing
    // the day alone would skip or repeat movements.
    if (start)
        pageRows.add("(m.operation_day, m.id) > (?, ?)", {start->day, start->id});
    // The order must stay day then id, the same pair as in the condition above; the id also
    // settles the order within a day.
    auto page = m_db.prepare(std::string(movementSelect) + pageRows.where()
                             + " ORDER BY m.operation_day, m.id LIMIT ? OFFSET ?");
    const int next = pageRows.bindTo(page);
    // When starting from a known row, the earlier rows are already left out by the condition, so
    // applying the offset as well would skip them twice.
    page.bind(next, limit).bind(next + 1, start ? 0 : offset);
    Json items = Json::array();
    PageEnds::Key last;
    while (page.step()) {
        // The movement's columns start with its id and day.
        last = {page.text(2), page.integer(0)};
        items.push_back(movementJson(page, locked));
    }
    // The end is kept under the offset the next page will ask for: offset 100 with 100 rows gives
    // 200. An empty page has no last row to keep, and if the generation has moved during the
    // reading, the position may not match the count it would be filed under.
    if (!items.empty() && m_db.generation() == generation)
        m_pageEnds.keep(filter, offset + std::int64_t(items.size()), generation, std::move(last));
    return Json{{"items", items}, {"total", total}, {"limit", limit}, {"offset", offset}, {"locked_until", locked}};
}

Json MovementBook::cancel(const Caller& caller, std::int64_t id, const Json& body)
{
    const std::string reason = trimmed(BodyFields(body).text("reason"));
    const Stored movement = load(id);
    // The movement's state is checked before the reason, so someone cancelling twice learns that
    // first, even with the reason left blank.
    if (movement.voided)
        throw ApiError(409, "Ce mouvement est déjà annulé.");
    if (movement.reconciled)
        throw ApiError(409, "Un versement rapproché avec Sage ne peut plus être annulé.");
    if (reason.empty())
        throw ApiError(422, "Indiquez le motif de l’annulation.");
    m_ledger.requireReopenRight(caller, movement.day, "Droit de correction requis pour annuler une écriture clôturée.");

    Transaction unit(m_db);
    // The row stays, with who cancelled it, when and why. The voided flag is what takes it out of
    // the document sums.
    runInRange(m_db, "UPDATE movements SET voided = 1, void_reason = ?, voided_by = ?, voided_at = ? WHERE id = ?",
               reason, caller.username, timestamp(m_now()), id);
    // The original document and day are enough here, since cancelling changes neither.
    afterChange(movement.docKey, movement.day);
    unit.commit();
    return reply(id);
}

Json MovementBook::reconcile(const Caller& caller, std::int64_t id)
{
    const Stored movement = load(id);
    if (movement.kind != "versement")
        throw ApiError(409, "Seul un versement client se rapproche avec Sage.");
    if (movement.voided)
        throw ApiError(409, "Un mouvement annulé ne se rapproche pas.");
    if (movement.reconciled)
        throw ApiError(409, "Ce versement est déjà rapproché avec Sage.");
    // Reconciling works on a document's figures, so a payment booked on a client account alone has
    // to be reallocated to a document first.
    if (movement.docKey.empty())
        throw ApiError(409, "Ce versement n’est lié à aucune pièce Sage : rien à rapprocher.");

    Transaction unit(m_db);
    // Neither the amount nor the day changes, so no closing is recomputed and a locked day needs
    // no correction right.
    m_db.run("UPDATE movements SET reconciled = 1, reconciled_by = ?, reconciled_at = ? WHERE id = ?", caller.username,
             timestamp(m_now()), id);
    // The amount moves from the unreconciled sum to the reconciled one, and the remainder stays
    // the same. For a net of 10000 and a payment of 4000, it is 10000 - 0 - 4000 before and 10000
    // - 4000 - 0 after: 6000 both times.
    m_documents.refresh(movement.docKey);
    unit.commit();
    return reply(id);
}

Json MovementBook::correct(const Caller& caller, std::int64_t id, const Json& body)
{
    const BodyFields fields(body);
    const Stored old = load(id);
    // This one test also covers locked days, both the old day and the new one, so
    // requireReopenRight() is not called further down.
    if (!caller.canEdit)
        throw ApiError(403, "Droit de correction requis pour modifier un versement.");
    if (old.kind != "versement")
        throw ApiError(409, "Seul un versement client peut être corrigé.");
    if (old.voided)
        throw ApiError(409, "Un mouvement annulé ne peut plus être corrigé.");
    if (old.reconciled)
        throw ApiError(409, "Un versement rapproché avec Sage ne peut plus être corrigé.");
    if (!fields.has("revision"))
        throw ApiError(422, "Révision du versement manquante (« revision »).");
    // The caller must send the revision it was shown. If two people open revision 3 and one saves,
    // the movement is at 4, and the other's save is refused instead of overwriting the first. A
    // null revision is compared as 0.
    if (fields.integerOrNull("revision").value_or(0) != old.revision) {
        throw ApiError(409,
                       "Ce versement a été modifié entre-temps (révision " + std::to_string(old.revision)
                           + "). Rouvrez-le pour partir de sa version actuelle.");
    }
    const std::string reason = trimmed(fields.text("reason"));
    if (characterCount(reason) < 4)
        throw ApiError(422, "Indiquez un motif de correction d’au moins 4 caractères.");

    // The copy keeps the kind, client and document. The editable fields are then replaced from the
    // body, not merged with the old values, so the caller has to send all those it wants to keep.
    Stored updated = old;
    updated.mode = requiredMode(fields);
    updated.method = requiredMethod(fields);
    updated.day = requiredDay(fields, localDay(m_now()));
    updated.label = trimmed(fields.text("label"));
    updated.note = trimmed(fields.text("note", 2000));
    updated.externalRef = trimmed(fields.text("external_ref", 200));
    // Without a document, the payment cannot use the solde mode and a typed amount has no upper
    // limit.
    const auto doc = old.docKey.empty() ? std::nullopt : m_documents.find(old.docKey);
    // The old amount can be passed as the own share because the checks above leave only a payment
    // that is neither voided nor reconciled, which is exactly what the unreconciled sum counts.
    updated.amount = paymentAmount(updated.mode, fields.textOrNull("amount", 64), doc, old.amount);
    updated.revision = old.revision + 1;

    Transaction unit(m_db);
    runInRange(m_db,
               "UPDATE movements SET amount_cents = ?, mode = ?, method = ?, operation_day = ?, label = ?, note = ?, "
               "external_ref = ?, revision = ? WHERE id = ?",
               updated.amount, updated.mode, updated.method, updated.day, updated.label, updated.note,
               updated.externalRef, updated.revision, id);
    // Filed under the new revision: the first correction of a movement at revision 3 is stored as
    // 4, with the values of 3 as old and those of 4 as new.
    m_db.run("INSERT INTO corrections(movement_id, revision, author, created_at, reason, old_values, new_values) "
             "VALUES (?, ?, ?, ?, ?, ?, ?)",
             id, updated.revision, caller.username, timestamp(m_now()), reason, old.correctedValues().dump(),
             updated.correctedValues().dump());
    afterChange(old.docKey, old.day);
    // A payment moved between two closed periods changes the expected cash of both, so the closing
    // over the new day is computed again too. If one closing covers both days, it is simply
    // computed twice with the same result.
    if (updated.day != old.day && m_ledger.isLocked(updated.day))
        m_ledger.recloseCovering(updated.day);
    unit.commit();
    return reply(id);
}

Json MovementBook::reallocate(const Caller& caller, std::int64_t id, const Json& body)
{
    const std::string docKey = trimmed(BodyFields(body).text("doc_key", 128));
    if (docKey.empty())
        throw ApiError(422, "Indiquez la pièce Sage de destination (« doc_key »).");
    const Stored movement = load(id);
    if (movement.kind != "versement")
        throw ApiError(409, "Seul un versement client peut être réaffecté.");
    if (movement.voided)
        throw ApiError(409, "Un mouvement annulé ne peut pas être réaffecté.");
    if (movement.reconciled)
        throw ApiError(409, "Un versement rapproché avec Sage ne peut plus être réaffecté.");
    if (docKey == movement.docKey)
        throw ApiError(409, "Le versement est déjà lié à cette pièce.");
    const auto target = m_documents.find(docKey);
    if (!target)
        throw ApiError(404, "Pièce Sage introuvable : " + docKey + ".");
    // The client never changes here: a payment can only move between documents of the same client.
    if (target->clientCode != movement.clientCode)
        throw ApiError(409, "Cette pièce appartient à un autre client que celui du versement.");
    if (target->status != "non_soldee")
        throw ApiError(409, "Cette pièce n’est pas ouverte : elle est soldée ou son montant est à vérifier.");
    // The payment moves whole or not at all: with 5000 remaining, a payment of 5000 fits and one
    // of 5001 does not. The remainder already takes off the target's other unreconciled payments,
    // and this payment is not among them, so no own share is needed.
    if (target->remainingCents < movement.amount) {
        throw ApiError(409,
                       "Le reste de cette pièce (" + amountLabel(target->remainingCents)
                           + ") ne couvre pas le versement (" + amountLabel(movement.amount) + ").");
    }

    Transaction unit(m_db);
    m_db.run("UPDATE movements SET doc_key = ? WHERE id = ?", docKey, id);
    // The old key is empty when the payment had no document until now, so a first attachment is
    // part of the history too.
    m_db.run("INSERT INTO allocations(movement_id, old_doc_key, new_doc_key, author, created_at) "
             "VALUES (?, ?, ?, ?, ?)",
             id, movement.docKey, docKey, caller.username, timestamp(m_now()));
    // Both documents change: the old one gets the amount back as remaining and the new one loses
    // it. Refreshing must wait for the update above, as the sums follow the movement's doc_key.
    // Day and amount stay the same, so closings are not touched.
    if (!movement.docKey.empty())
        m_documents.refresh(movement.docKey);
    m_documents.refresh(docKey);
    unit.commit();
    return reply(id);
}

Json MovementBook::allocationHistory(std::int64_t id)
{
    // Called only for its 404, so that an unknown movement is not mistaken for one that was never
    // reallocated, which answers an empty list.
    load(id);
    auto rows = m_db.query(
        "SELECT old_doc_key, new_doc_key, author, created_at FROM allocations WHERE movement_id = ? ORDER BY id", id);
    Json items = Json::array();
    while (rows.step()) {
        items.push_back(Json{{"old_doc_key", rows.text(0)},
                             {"new_doc_key", rows.text(1)},
                             {"author", rows.text(2)},
                             {"created_at", rows.text(3)}});
    }
    return Json{{"items", items}};
}

Json MovementBook::correctionHistory(std::int64_t id)
{
    // As for allocations, this tells an unknown movement from one without corrections.
    load(id);
    auto rows = m_db.query("SELECT author, created_at, reason, revision, old_values, new_values FROM corrections "
                           "WHERE movement_id = ? ORDER BY id",
                           id);
    Json items = Json::array();
    while (rows.step()) {
        // The old and new values were stored as JSON text by correct(); parsing them back gives
        // the reader objects instead of quoted strings.
        items.push_back(Json{{"author", rows.text(0)},
                             {"created_at", rows.text(1)},
                             {"reason", rows.text(2)},
                             {"revision", rows.integer(3)},
                             {"old_values", Json::parse(rows.text(4))},
                             {"new_values", Json::parse(rows.text(5))}});
    }
    return Json{{"items", items}};
}

}  // namespace ledravine::sandbox
