/*
 * Fills the sandbox database with invented shop data, in two ways that share settings, accounts,
 * word lists and seeded draws. The demo plans chains of documents, sorts them by date to number
 * them, links them, then plays six weeks of cash work through the ledger and movement services
 * under a clock it sets itself. The bench writes its rows straight into the tables, in the volume
 * asked for. Both commit a single transaction at the end and then run ANALYZE. Each run has one
 * engine, so adding, dropping or moving a draw changes everything drawn after it.
 */
#include "seeder.h"

#include "amount_text.h"
#include "calendar.h"
#include "database.h"
#include "sandbox_services.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <random>
#include <string>
#include <tuple>

namespace ledravine::sandbox {

namespace {

// Deterministic draws, so that the same seed always gives the same demo.
class Dice final
{
public:
    explicit Dice(std::uint64_t seed)
        : m_engine(seed)
    {
    }

    // Both ends are included, and low must not exceed high. The standard fixes the engine's
    // sequence but not the distribution's, so a seed repeats its results only with the same
    // standard library.
    std::int64_t between(std::int64_t low, std::int64_t high)
    {
        return std::uniform_int_distribution<std::int64_t>(low, high)(m_engine);
    }
    // chance(12) holds for rolls 1 to 12 out of 100; 0 never holds and 100 always does. A draw is
    // used up whatever the outcome.
    bool chance(int percent) { return between(1, 100) <= percent; }
    // The container must not be empty, as the range would then be 0 to -1. The result is a
    // reference into it, so it must outlive the use of the item.
    template <typename Container>
    const auto& pick(const Container& items)
    {
        return items[static_cast<std::size_t>(between(0, static_cast<std::int64_t>(std::size(items)) - 1))];
    }

private:
    std::mt19937_64 m_engine;
};

// demo() reads entries 0 to 24 of this list and of surnames by index, so neither may become
// shorter than 25.
constexpr std::array firstNames = {"Aminata",   "Moussa",  "Fatou",   "Ibrahima", "Awa",     "Cheikh",   "Mariama",
                                   "Abdoulaye", "Khady",   "Ousmane", "Ndèye",    "Mamadou", "Aïssatou", "Babacar",
                                   "Coumba",    "Lamine",  "Sokhna",  "Pape",     "Binta",   "Alioune",  "Seynabou",
                                   "Modou",     "Rokhaya", "Amadou",  "Astou"};
constexpr std::array surnames = {"Diop",  "Ndiaye", "Fall",   "Sow",   "Ba",   "Sarr",  "Gueye",  "Faye",   "Mbaye",
                                 "Cissé", "Kane",   "Diallo", "Thiam", "Seck", "Niang", "Camara", "Traoré", "Koné",
                                 "Touré", "Sy",     "Dieng",  "Ly",    "Wade", "Ndour", "Mendy"};
constexpr std::array trades = {"Établissements ", "Entreprise ", "Menuiserie ", "Garage ", "Boulangerie "};
// Two of the nine entries are empty, so about 22% of the documents carry no reference.
constexpr std::array references = {
    "",           "",        "Chantier Mermoz",    "Villa Almadies",  "Commande téléphone",
    "Devis 2291", "Atelier", "Rénovation bureaux", "Livraison Pikine"};
constexpr std::array categories = {"Transport", "Fournitures de bureau", "Entretien",  "Carburant",
                                   "Repas",     "Électricité",           "Manutention"};
constexpr std::array payees = {"Taxi Ndiaye",           "Librairie du Plateau",  "Senelec",
                               "Station Total Liberté", "Restaurant Le Djoloff", "Dockers du port",
                               "Plomberie Sarr"};
constexpr std::array voidReasons = {"Erreur de saisie", "Saisi deux fois", "Le client a repris son règlement"};

constexpr const char* companyBlock = R"({
  "raison": "Quincaillerie du Plateau",
  "profession": "Quincaillerie, matériaux et outillage",
  "adresse": "12, avenue Georges Pompidou",
  "complement": "Immeuble Kora, rez-de-chaussée",
  "code_postal": "BP 4521",
  "ville": "Dakar",
  "pays": "Sénégal",
  "telephone": "+221 33 821 45 67",
  "telecopie": "+221 33 821 45 68",
  "email": "contact@quincaillerie-plateau.example",
  "site": "www.quincaillerie-plateau.example",
  "siret": "SN DKR 2016 B 01234",
  "identifiant": "NINEA 004512387 2G3",
  "ape": "4752A",
  "capital": 10000000
})";

// One roll is compared with rising limits, so each share is the gap between two of them: 55%
// especes, 15% mobile_money, 12% carte, 10% virement, 8% cheque.
std::string method(Dice& dice)
{
    const auto roll = dice.between(1, 100);
    if (roll <= 55)
        return "especes";
    if (roll <= 70)
        return "mobile_money";
    if (roll <= 82)
        return "carte";
    if (roll <= 92)
        return "virement";
    return "cheque";
}

// An amount written the ways a cashier types it.
std::string typed(std::int64_t cents, Dice& dice)
{
    const std::string units = std::to_string(cents / 100);
    // A remainder below 10 needs its leading zero: 1234505 cents gives units 12345 and hundredths
    // 05, hence 12345.05 or 12345,05 in the last two forms.
    const std::string hundredths = (cents % 100 < 10 ? "0" : "") + std::to_string(cents % 100);
    switch (dice.between(0, 2)) {
    case 0: {
        std::string label = amountLabel(cents);
        return label.substr(0, label.size() - 2);
    }
    case 1:
        return units + "." + hundredths;
    default:
        return units + "," + hundredths;
    }
}

// Reads a YYYY-MM-DD day by position and takes the minute count from local midnight: 510 becomes
// 8:30.
std::chrono::system_clock::time_point at(const std::string& day, int minuteOfDay)
{
    std::tm local{};
    local.tm_year = std::stoi(day.substr(0, 4)) - 1900;
    local.tm_mon = std::stoi(day.substr(5, 2)) - 1;
    local.tm_mday = std::stoi(day.substr(8, 2));
    local.tm_hour = minuteOfDay / 60;
    local.tm_min = minuteOfDay % 60;
    // A negative value lets mktime work out whether daylight saving applies on that day; 0 would
    // force standard time.
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

// Pads to five digits: FA and 42 give FA00042. Longer numbers are kept whole, and the size test
// also stops the unsigned subtraction from wrapping around.
std::string pieceNumber(const char* prefix, std::int64_t number)
{
    std::string digits = std::to_string(number);
    return prefix + std::string(digits.size() < 5 ? 5 - digits.size() : 0, '0') + digits;
}

// Types 6 and 7 both fall to FA, so they must draw from one number sequence or two documents could
// show the same piece.
const char* piecePrefix(int typeDoc)
{
    switch (typeDoc) {
    case 1:
        return "BC";
    case 3:
        return "BL";
    default:
        return "FA";
    }
}

// Type 6 and piece FA00042 give 6:FA00042. Other code here gets the piece back with substr(2),
// which works only while the type is a single digit.
std::string docKeyOf(int typeDoc, const std::string& piece)
{
    return std::to_string(typeDoc) + ":" + piece;
}

// One document of the demo before its number is known.
struct PlannedDocument
{
    std::string day;
    // Index of the sequence the document belongs to. Sorting uses it to break ties between equal
    // days, and linking uses it to find the next stage.
    int chain;
    int typeDoc;
    std::string clientCode;
    std::string clientName;
    std::string reference;
    std::string amountSource;
    std::int64_t netCents;
    std::int64_t settledCents;
    // Empty until the plan has been sorted, because the number inside it follows date order.
    std::string docKey;
};

// The day-by-day life of the demo shop, recorded through the services.
class DemoHistory final
{
public:
    // Both arguments are kept by reference and must outlive this object. Sharing the dice means
    // the history carries on from wherever document planning left the sequence.
    DemoHistory(SandboxServices& services, Dice& dice)
        : m_s(services)
        , m_dice(dice)
    {
    }

    void run(const std::string& firstDay, const std::string& today);

private:
    struct OpenDocument
    {
        std::string docKey;
        std::string clientCode;
        std::string amountSource;
        std::int64_t remaining;
    };

    Caller someone() { return m_dice.pick(m_cashiers); }
    // Moves the simulated clock on by 4 to 35 minutes and stops it at 18:30, so on a busy day
    // several late movements can share that minute.
    void tick() { m_minute = std::min(m_minute + static_cast<int>(m_dice.between(4, 35)), 18 * 60 + 30); }
    Json record(const Caller& who, Json body);
    void payments(const std::string& day);
    void expenses(const std::string& day);
    void bankDeposit(const std::string& day);
    void reconcileDue(const std::string& day);
    void followUp(const Json& movement, const std::string& day);
    void reworkClosedDay(const std::string& day, int dayIndex);
    std::vector<OpenDocument> openDocuments(const std::string& day);

    SandboxServices& m_s;
    Dice& m_dice;
    // The usernames match entries of demoAccounts(), so recorded authors are accounts that
    // common() has created.
    const Caller m_owner{"patron", true, true};
    const Caller m_editor{"caisse1", false, true};
    const Caller m_cashier{"caisse2", false, false};
    // Copies of the three callers above. Members are initialised in declaration order, so this
    // array has to stay below them.
    const std::array<Caller, 3> m_cashiers{m_owner, m_editor, m_cashier};
    std::string m_day;
    // Minutes since midnight of m_day; the two together give the simulated time.
    int m_minute = 0;
    std::int64_t m_requests = 0;
    // Pairs of due day and movement id, filled by followUp() and emptied by reconcileDue().
    std::vector<std::pair<std::string, std::int64_t>> m_toReconcile;
};

// Completes a movement body and creates it. The clock advances first, and the counter gives each
// movement its own request_id. Absent fields are filled with an empty string, except mode, which
// becomes partiel, so callers list only what matters to them. The result is the created item,
// which followUp() needs for its id and revision.
Json DemoHistory::record(const Caller& who, Json body)
{
    tick();
    body["request_id"] = "demo-" + std::to_string(++m_requests);
    for (const char* key : {"mode", "doc_key", "client_code", "label", "category", "payee", "note", "external_ref"}) {
        // Wrapping the literal in std::string makes this compare text; two char pointers would be
        // compared by address.
        if (!body.contains(key))
            body[key] = key == std::string("mode") ? "partiel" : "";
    }
    return m_s.movements.create(who, body).reply["item"];
}

// Copies the rows out, so no read is in progress when the caller records a payment. The fixed
// order matters: a draw picks by position, and without it the same roll could land on another
// document.
std::vector<DemoHistory::OpenDocument> DemoHistory::openDocuments(const std::string& day)
{
    auto rows = m_s.db.query("SELECT doc_key, client_code, amount_source, remaining_cents FROM documents "
                             "WHERE status = 'non_soldee' AND date_doc <= ? ORDER BY doc_key",
                             day);
    std::vector<OpenDocument> open;
    while (rows.step())
        open.push_back(OpenDocument{rows.text(0), rows.text(1), rows.text(2), rows.integer(3)});
    return open;
}

void DemoHistory::payments(const std::string& day)
{
    const auto count = m_dice.between(3, 7);
    for (int i = 0; i < count; ++i) {
        const Caller who = someone();
        const std::string way = method(m_dice);
        Json body{{"kind", "versement"}, {"operation_day", day}, {"method", way}};
        if (way == "cheque")
            body["external_ref"] = "Chèque n° " + std::to_string(m_dice.between(1000000, 9999999));
        // Read again for each payment, so that a document changed by the previous one is seen in
        // its present state.
        const auto open = openDocuments(day);
        // With open documents, 12% of payments still go to a client account. When none is open the
        // chance is not even drawn, since the first test decides.
        if (open.empty() || m_dice.chance(12)) {
            auto client = m_s.db.query("SELECT code FROM clients ORDER BY code");
            std::vector<std::string> codes;
            while (client.step())
                codes.push_back(client.text(0));
            body["client_code"] = m_dice.pick(codes);
            // From 500,000 to 10,000,000 cents, in steps of 100,000.
            body["amount"] = typed(m_dice.between(5, 100) * 100'000, m_dice);
            body["label"] = "Acompte sur compte client";
        } else {
            const OpenDocument& doc = m_dice.pick(open);
            body["doc_key"] = doc.docKey;
            body["client_code"] = doc.clientCode;
            body["label"] = "Règlement " + doc.docKey.substr(2);
            // Only sage_entete documents can be paid in solde mode, which is sent with a null
            // amount; the others get an explicit partial sum.
            if (doc.amountSource == "sage_entete" && m_dice.chance(35)) {
                body["mode"] = "solde";
                body["amount"] = nullptr;
            } else {
                // Takes 20 to 80% of what remains, rounded down to a multiple of 50,000 cents:
                // 1,230,000 at 35% is 430,500, then 400,000. Rounding can reach zero, as with
                // 24,000, so the clamp lifts it to 50,000. For a remainder of 30,000 both bounds
                // are 30,000, since std::clamp needs a low bound no higher than the high one.
                const std::int64_t share = doc.remaining * m_dice.between(20, 80) / 100 / 50'000 * 50'000;
                body["amount"] =
                    typed(std::clamp<std::int64_t>(share, std::min<std::int64_t>(50'000, doc.remaining), doc.remaining),
                          m_dice);
            }
        }
        const Json movement = record(who, body);
        followUp(movement, day);
    }
}

// Decides what becomes of a fresh payment. A cancelled one stops there; otherwise it may be
// corrected, moved to another document and queued for reconciling, each on its own roll. The
// movement passed in is the state at creation and does not show those later changes.
void DemoHistory::followUp(const Json& movement, const std::string& day)
{
    const std::int64_t id = movement["id"];
    if (m_dice.chance(5)) {
        tick();
        m_s.movements.cancel(someone(), id, Json{{"reason", m_dice.pick(voidReasons)}});
        return;
    }
    const std::int64_t amount = movement["amount_cents"];
    // The floor of 100,000 cents keeps the corrected amount above 50,000 once 50,000 is taken off.
    if (m_dice.chance(6) && amount > 100'000) {
        tick();
        m_s.movements.correct(m_editor, id,
                              Json{{"revision", movement["revision"]},
                                   {"mode", "partiel"},
                                   {"amount", typed(amount - 50'000, m_dice)},
                                   {"method", movement["method"]},
                                   {"operation_day", day},
                                   {"label", movement["label"]},
                                   {"note", "Rendu de monnaie oublié"},
                                   {"external_ref", movement["external_ref"]},
                                   {"reason", "Montant mal saisi, corrigé après recomptage"}});
    }
    if (m_dice.chance(6)) {
        // Looks for another open document of the same client that can take the whole payment. The
        // amount is read from the table and not from the JSON, because a correction just above may
        // have lowered it. An on-account payment has an empty doc_key, so it can be given a
        // document here.
        auto target = m_s.db.query(
            "SELECT doc_key FROM documents WHERE client_code = ? AND doc_key <> ? AND status = 'non_soldee' "
            "AND remaining_cents >= (SELECT amount_cents FROM movements WHERE id = ?) AND date_doc <= ? "
            "ORDER BY doc_key LIMIT 1",
            movement["client_code"].get<std::string>(), movement["doc_key"].get<std::string>(), id, day);
        if (target.step()) {
            tick();
            m_s.movements.reallocate(m_cashier, id, Json{{"doc_key", target.text(0)}});
        }
    }
    // Tests the doc_key held at creation, so an on-account payment that was reallocated just above
    // is not queued.
    if (!movement["doc_key"].get<std::string>().empty() && m_dice.chance(50))
        m_toReconcile.emplace_back(addDays(day, 3), id);
}

// Handles the queue entries that have come due and carries the rest over in their original order.
void DemoHistory::reconcileDue(const std::string& day)
{
    std::vector<std::pair<std::string, std::int64_t>> later;
    for (const auto& [due, id] : m_toReconcile) {
        // ISO dates sort as text in date order. A due day on which the shop was shut is caught on
        // the next open day, since anything not later than today counts as due.
        if (due > day) {
            later.emplace_back(due, id);
            continue;
        }
        // Checked again because days have passed since queueing: a movement that is now voided or
        // has no document is dropped from the queue.
        const bool stillOpen =
            m_s.db.scalar(0, "SELECT COUNT(*) FROM movements WHERE id = ? AND voided = 0 AND doc_key <> ''", id) > 0;
        if (stillOpen) {
            tick();
            m_s.movements.reconcile(someone(), id);
        }
    }
    m_toReconcile = std::move(later);
}

// Zero to two expenses a day, each of 200,000 to 6,000,000 cents, with 85% of them in cash.
void DemoHistory::expenses(const std::string& day)
{
    const auto count = m_dice.between(0, 2);
    for (int i = 0; i < count; ++i) {
        record(someone(),
               Json{{"kind", "depense"},
                    {"operation_day", day},
                    {"method", m_dice.chance(85) ? "especes" : "mobile_money"},
                    {"amount", typed(m_dice.between(2, 60) * 100'000, m_dice)},
                    {"label", "Achat " + std::string(m_dice.pick(categories))},
                    {"category", m_dice.pick(categories)},
                    {"payee", m_dice.pick(payees)},
                    {"external_ref", "Reçu " + std::to_string(m_dice.between(100, 999))}});
    }
}

// Comes after the day's payments and expenses, so the balance it looks at includes them.
void DemoHistory::bankDeposit(const std::string& day)
{
    const std::int64_t balance = m_s.ledger.endBalance(day);
    if (balance < 80'000'000)
        return;
    // Leaves at least 30,000,000 cents in the drawer and rounds the deposit down to a multiple of
    // 5,000,000: a balance of 93,700,000 gives 60,000,000 and leaves 33,700,000. At the threshold
    // the deposit is 50,000,000, so it is never zero.
    const std::int64_t deposit = (balance - 30'000'000) / 5'000'000 * 5'000'000;
    record(m_owner,
           Json{{"kind", "sortie"},
                {"operation_day", day},
                {"method", "especes"},
                {"amount", typed(deposit, m_dice)},
                {"label", "Remise en banque"},
                {"external_ref", "Bordereau " + std::to_string(m_dice.between(10000, 99999))}});
}

// Now and then a payment of a day already closed is cancelled or corrected,
// which re-closes that day with its counted cash.
void DemoHistory::reworkClosedDay(const std::string& day, int dayIndex)
{
    // Out of every ten calendar days, the sixth cancels a payment and the ninth corrects one.
    if (dayIndex % 10 != 5 && dayIndex % 10 != 8)
        return;
    // Takes the oldest unreconciled payment made four to six days earlier. The amount limit leaves
    // more than 50,000 cents after the cut made below.
    auto row =
        m_s.db.query("SELECT id, revision, amount_cents, method, label, external_ref, operation_day FROM movements "
                     "WHERE operation_day BETWEEN ? AND ? AND kind = 'versement' AND voided = 0 AND reconciled = 0 "
                     "AND amount_cents > 100000 ORDER BY id LIMIT 1",
                     addDays(day, -6), addDays(day, -4));
    if (!row.step())
        return;
    tick();
    if (dayIndex % 10 == 5) {
        m_s.movements.cancel(m_editor, row.integer(0), Json{{"reason", "Chèque impayé retourné par la banque"}});
        return;
    }
    // The payment keeps its own operation_day from the row; passing the current day would move it
    // out of the closed day.
    m_s.movements.correct(m_owner, row.integer(0),
                          Json{{"revision", row.integer(1)},
                               {"mode", "partiel"},
                               {"amount", typed(row.integer(2) - 50'000, m_dice)},
                               {"method", row.text(3)},
                               {"operation_day", row.text(6)},
                               {"label", row.text(4)},
                               {"note", ""},
                               {"external_ref", row.text(5)},
                               {"reason", "Erreur de caisse constatée au recomptage"}});
}

void DemoHistory::run(const std::string& firstDay, const std::string& today)
{
    // Today's history must not be dated later than the moment it is written.
    m_s.now = [this] { return std::min(at(m_day, m_minute), std::chrono::system_clock::now()); };
    int dayIndex = 0;
    // The index advances in the loop header, so it also counts the days skipped by continue.
    for (std::string day = firstDay; day <= today; day = addDays(day, 1), ++dayIndex) {
        if (weekday(day) == 0)
            continue;
        m_day = day;
        m_minute = 8 * 60;
        // The first day gets the opening float of 250000; later days with weekday 1 get a top-up
        // of 50 000.
        if (day == firstDay || weekday(day) == 1) {
            record(m_owner,
                   Json{{"kind", "fonds"},
                        {"operation_day", day},
                        {"method", "especes"},
                        {"amount", day == firstDay ? "250000" : "50 000"},
                        {"label", day == firstDay ? "Fond de caisse initial" : "Appoint de monnaie"}});
        }
        reconcileDue(day);
        payments(day);
        expenses(day);
        bankDeposit(day);
        // Today and yesterday stay open; days up to two days ago are closed.
        if (day > addDays(today, -2))
            continue;
        // Later than the 18:30 limit of tick(), so a closing is stamped after the day's movements.
        m_minute = 19 * 60;
        const std::int64_t expected = m_s.ledger.endBalance(day);
        // About 70% of closings match exactly. The rest differ by -2,000,000 to +1,000,000 cents
        // in steps of 50,000, and that draw can itself be 0.
        const std::int64_t counted = m_dice.chance(70) ? expected : expected + m_dice.between(-40, 20) * 50'000;
        m_s.ledger.close(someone(), Json{{"day", day}, {"counted_amount", typed(counted, m_dice)}});
        reworkClosedDay(day, dayIndex);
    }
    // The simulated clock captures this object, which demo() creates as a temporary, so it must be
    // replaced before run() returns.
    m_s.now = [] { return std::chrono::system_clock::now(); };
}

}  // namespace

// Built once, on the first call, and shared afterwards. The owner has to stay first because
// ownerName() takes the front entry.
const std::vector<Seeder::DemoAccount>& Seeder::demoAccounts()
{
    const std::string cash(Accounts::cashRole);
    static const std::vector<DemoAccount> accounts = {
        {"patron", "propriétaire du compte (tous les droits, gère les caissiers)", cash, true, true, true},
        {"caisse1", "caissier avec droit de correction", cash, false, true, true},
        {"caisse2", "caissier sans droit de correction", cash, false, false, true},
        {"ancien", "caissier désactivé (connexion refusée)", cash, false, false, false},
        {"magasin", "magasinier (rôle refusé par la caisse)", "magasinier", false, false, true},
    };
    return accounts;
}

std::string Seeder::ownerName()
{
    return demoAccounts().front().username;
}

// Writes what both data sets need. It opens no transaction of its own: demo() and bench() call it
// inside theirs, so it is committed together with their rows.
void Seeder::common(std::string_view password)
{
    // Parsing and dumping stores the block in compact form, and a typing mistake in it throws here
    // instead of being stored.
    m_services.settings.setValue("societe", Json::parse(companyBlock).dump());
    m_services.settings.setValue("database", "QUINCAILLERIE_PLATEAU");
    m_services.settings.setValue("server", "SRV-SAGE");
    m_services.settings.setValue("synced_at", timestamp());
    for (const auto& account : demoAccounts()) {
        m_services.accounts.addAccount(account.username, password, account.role, account.owner, account.canEdit,
                                       account.active);
    }
}

// Documents come first, then the history that pays them. Dates are counted back from today, so the
// result depends on the day of the run as well as on the seed.
void Seeder::demo(std::string_view password)
{
    Database& db = m_services.db;
    Dice dice(20240501);
    const std::string today = localDay();
    Transaction everything(db);
    common(password);

    std::vector<std::pair<std::string, std::string>> clients;
    // Each surname serves twice: 0 gives Aminata Diop and 1 gives Établissements Diop, with the
    // trades repeating every five surnames.
    for (std::size_t i = 0; i < 50; ++i) {
        const std::string surname = surnames[i / 2];
        const std::string name = i % 2 == 0 ? std::string(firstNames[i / 2]) + " " + surname
                                            : std::string(trades[(i / 2) % trades.size()]) + surname;
        // Dropping two of the padding zeros turns CL00001 into CL001. This works because the
        // numbers stop at 50.
        clients.emplace_back(pieceNumber("CL", static_cast<std::int64_t>(i + 1)).erase(2, 2), name);
    }
    clients.emplace_back("COMPTOIR", "Clients divers comptoir");
    for (const auto& [code, name] : clients)
        db.run("INSERT INTO clients(code, name) VALUES (?, ?)", code, name);

    std::vector<PlannedDocument> planned;
    for (int chain = 0; chain < 150; ++chain) {
        const auto& [code, name] = dice.pick(clients);
        std::string day = addDays(today, -static_cast<int>(dice.between(0, 60)));
        const auto roll = dice.between(1, 100);
        const std::string source = roll <= 84 ? "sage_entete" : roll <= 94 ? "lignes_ttc" : "indisponible";
        // A document without an available amount has net 0 and uses no draw; the others range from
        // 200,000 to 150,000,000 cents.
        const std::int64_t net = source == "indisponible" ? 0 : dice.between(80, 60'000) * 2'500;
        const std::string reference = dice.pick(references);
        // The shares are 25% type 1 alone, 15% ending at type 3, 50% going on to type 6, and 10%
        // starting directly at 6.
        const auto shape = dice.between(1, 100);
        std::vector<int> stages;
        if (shape <= 25)
            stages = {1};
        else if (shape <= 40)
            stages = {1, 3};
        else if (shape <= 90)
            stages = {1, 3, 6};
        else
            stages = {6};
        for (std::size_t stage = 0; stage < stages.size(); ++stage) {
            // Each stage falls zero to three days after the one before, but never after today, so
            // days within a chain do not go backwards.
            if (stage > 0)
                day = std::min(today, addDays(day, static_cast<int>(dice.between(0, 3))));
            int typeDoc = stages[stage];
            const bool last = stage + 1 == stages.size();
            // An invoice of type 6 becomes type 7 once it is more than 14 days old.
            if (typeDoc == 6 && day < addDays(today, -14))
                typeDoc = 7;
            std::int64_t settled = 0;
            if (!last) {
                // Sage closes an order or a delivery note once it moves on to the next document.
                settled = net;
            } else if (typeDoc >= 6 && day < addDays(today, -10) && source == "sage_entete") {
                // Of these older final invoices, 25% are settled in full, 15% for 30 to 70% of the
                // net, and 60% not at all.
                const auto paid = dice.between(1, 100);
                settled = paid <= 25 ? net : paid <= 40 ? net * dice.between(30, 70) / 100 : 0;
            }
            planned.push_back(PlannedDocument{day, chain, typeDoc, code, name, reference, source, net, settled, {}});
        }
    }
    // Sorting before numbering makes piece numbers rise with the date. Stability keeps the stages
    // of a chain in order when they share a day, which the linking loop relies on.
    std::stable_sort(planned.begin(), planned.end(),
                     [](const auto& a, const auto& b) { return std::tie(a.day, a.chain) < std::tie(b.day, b.chain); });
    std::array<std::int64_t, 8> counters{};
    for (auto& doc : planned) {
        // Type 7 counts with type 6 because both print the FA prefix.
        const int counter = doc.typeDoc == 7 ? 6 : doc.typeDoc;
        doc.docKey = docKeyOf(doc.typeDoc, pieceNumber(piecePrefix(doc.typeDoc), ++counters[counter]));
        db.run("INSERT INTO documents(doc_key, type_doc, piece, client_code, client_name, date_doc, reference, "
               "amount_source, net_cents, sage_settled_cents) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               doc.docKey, doc.typeDoc, doc.docKey.substr(2), doc.clientCode, doc.clientName, doc.day, doc.reference,
               doc.amountSource, doc.netCents, doc.settledCents);
    }
    // Links each document to the next stage of its chain, which the sort has placed further down.
    // Stopping at the first match gives 1 to 3 and 3 to 6, without a direct link from 1 to 6.
    for (std::size_t i = 0; i < planned.size(); ++i) {
        for (std::size_t j = i + 1; j < planned.size(); ++j) {
            if (planned[j].chain == planned[i].chain && planned[j].typeDoc > planned[i].typeDoc) {
                db.run("INSERT OR IGNORE INTO document_links(source_doc_key, target_doc_key) VALUES (?, ?)",
                       planned[i].docKey, planned[j].docKey);
                break;
            }
        }
    }
    // The history selects documents by status and remaining_cents, columns that the inserts above
    // do not set, so this call stays ahead of it.
    m_services.documents.refresh("");

    // Covers 42 calendar days, today included. Documents reach back 60 days, so there can be
    // unpaid ones from the start.
    DemoHistory(m_services, dice).run(addDays(today, -41), today);
    everything.commit();
    // Run once the tables are full, so the query planner's statistics describe the real volumes.
    db.exec("ANALYZE");
}

// Spreads the requested numbers of movements and documents evenly over 730 days ending today.
void Seeder::bench(std::string_view password, std::int64_t movements, std::int64_t documents)
{
    Database& db = m_services.db;
    Dice dice(4242);
    const std::string today = localDay();
    constexpr int days = 730;
    const std::string firstDay = addDays(today, -(days - 1));
    constexpr std::int64_t clientCount = 5000;
    Transaction everything(db);
    common(password);

    std::vector<std::string> clientNames;
    auto client = db.prepare("INSERT INTO clients(code, name) VALUES (?, ?)");
    for (std::int64_t i = 1; i <= clientCount; ++i) {
        clientNames.push_back(std::string(dice.pick(trades)) + dice.pick(surnames) + " " + std::to_string(i));
        // A prepared statement has to be reset before it can be bound and run again.
        client.reset();
        client.bindAll(pieceNumber("CL", i), clientNames.back());
        client.run();
    }

    std::vector<std::string> docKeys;
    std::vector<std::string> docClients;
    auto document = db.prepare(
        "INSERT INTO documents(doc_key, type_doc, piece, client_code, client_name, date_doc, reference, amount_source, "
        "net_cents, sage_settled_cents) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0)");
    constexpr std::array types = {1, 3, 6, 7};
    for (std::int64_t i = 0; i < documents; ++i) {
        const int typeDoc = types[static_cast<std::size_t>(i % 4)];
        // Numbered by position across all types, so pieces are unique without a counter for each
        // type.
        const std::string piece = pieceNumber(piecePrefix(typeDoc), i + 1);
        const auto clientNumber = dice.between(1, clientCount);
        const std::string code = pieceNumber("CL", clientNumber);
        // Gives 5% indisponible, 10% lignes_ttc and 85% sage_entete.
        const std::string source = i % 20 == 0 ? "indisponible" : i % 10 == 5 ? "lignes_ttc" : "sage_entete";
        docKeys.push_back(docKeyOf(typeDoc, piece));
        docClients.push_back(code);
        document.reset();
        document.bindAll(docKeys.back(), typeDoc, piece, code, clientNames[static_cast<std::size_t>(clientNumber - 1)],
                         addDays(firstDay, static_cast<int>(i * days / std::max<std::int64_t>(documents, 1))),
                         std::string(dice.pick(references)), source,
                         source == "indisponible" ? std::int64_t{0} : dice.between(100, 20'000) * 10'000);
        document.run();
    }

    auto movement = db.prepare(
        "INSERT INTO movements(request_id, kind, operation_day, amount_cents, method, label, client_code, doc_key, "
        "category, payee, voided, void_reason, reconciled, author, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const std::string created = timestamp();
    for (std::int64_t i = 0; i < movements; ++i) {
        // The index is scaled to the period: with 1,000 movements, number 500 falls on day 365,
        // and the last one stays below 730. Movements are therefore inserted in date order.
        const std::string day = addDays(firstDay, static_cast<int>(i * days / std::max<std::int64_t>(movements, 1)));
        const auto roll = dice.between(1, 100);
        const std::string kind = roll <= 60 ? "versement" : roll <= 80 ? "depense" : roll <= 90 ? "fonds" : "sortie";
        std::string docKey;
        std::string clientCode;
        // A payment takes the client of a randomly chosen document, and in 70% of cases the
        // document too. With no documents, both fields stay empty.
        if (kind == "versement" && !docKeys.empty()) {
            const auto index = static_cast<std::size_t>(dice.between(0, static_cast<std::int64_t>(docKeys.size()) - 1));
            clientCode = docClients[index];
            if (dice.chance(70))
                docKey = docKeys[index];
        }
        const bool voided = dice.chance(2);
        movement.reset();
        movement.bindAll("bench-" + std::to_string(i), kind, day, dice.between(10, 500) * 10'000,
                         kind == "versement" || kind == "depense" ? method(dice) : std::string("especes"),
                         "Mouvement " + std::to_string(i), clientCode, docKey,
                         kind == "depense" ? std::string(dice.pick(categories)) : std::string(),
                         kind == "depense" ? std::string(dice.pick(payees)) : std::string(), voided,
                         voided ? "Erreur de saisie" : "", !docKey.empty() && dice.chance(30), "caisse1", created);
        movement.run();
    }
    m_services.documents.refresh("");

    // Read only after the movements are in, since the closings are built from each day's net cash.
    auto cash = db.prepare("SELECT net_cents FROM day_cash WHERE day = ?");
    auto closing = db.prepare(
        "INSERT INTO closings(day, expected_cents, counted_cents, difference_cents, author, created_at, updated_at) "
        "VALUES (?, ?, ?, ?, 'patron', ?, ?)");
    // Running balance carried from day to day. A day without a row adds nothing but still gets its
    // closing, and the counted sum equals the expected one, so differences are zero.
    std::int64_t drawer = 0;
    for (std::string day = firstDay; day <= addDays(today, -2); day = addDays(day, 1)) {
        cash.reset();
        cash.bind(1, day);
        drawer += cash.step() ? cash.integer(0) : 0;
        closing.reset();
        closing.bindAll(day, drawer, drawer, std::int64_t{0}, created, created);
        closing.run();
    }
    everything.commit();
    db.exec("ANALYZE");
}

}  // namespace ledravine::sandbox
