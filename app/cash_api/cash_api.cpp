#include "cash_api/cash_api.h"

#include "bounded_json/bounded_json.h"
#include "cash_api/cash_error.h"
#include "cash_api/endpoints.h"
#include "cash_api/preferences_store.h"
#include "cash_api/session_keys.h"
#include "lan_discovery/lan_discovery.h"

#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <array>
#include <optional>

namespace ledravine {

QString defaultCloudBaseUrl()
{
    return QStringLiteral(LEDRAVINE_DEFAULT_CLOUD_URL);
}

CashApi::CashApi()
    : CashApi(Options{})
{
}

CashApi::CashApi(Options options)
    : m_baseUrl(options.cloudBaseUrl)
    , m_cloudDefault(std::move(options.cloudBaseUrl))
    , m_limits(options.limits)
    , m_discoveryScope(std::move(options.discoveryScope))
    , m_store(options.store ? std::move(options.store) : std::make_shared<PreferencesStore>())
    , m_network(new QNetworkAccessManager(this))
{
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

CashApi::~CashApi() = default;

void CashApi::adoptLockedUntil(const QString& day)
{
    if (!day.isEmpty())
        m_lockedUntil = day;
}

QCoro::Task<> CashApi::restore()
{
    if (const auto base = m_store->text(Keys::base))
        m_baseUrl = *base;
    m_lanBaseUrl = m_store->text(Keys::lanBase).value_or(QString());
    m_token = restoredSecret(Keys::token);
    m_lanToken = restoredSecret(Keys::lanToken);
    m_username = m_store->text(Keys::username).value_or(QString());
    m_company = m_store->text(Keys::company).value_or(QString());
    // A fresh installation counts as owner until the first login says otherwise.
    m_accountOwner = m_store->flag(Keys::owner).value_or(true);
    m_canEditMovements = m_accountOwner || m_store->flag(Keys::canEdit).value_or(false);
    m_lanActive = !m_lanBaseUrl.isEmpty() && !m_lanToken.isEmpty();
    m_lanLabel = m_store->text(Keys::lanLabel).value_or(QString());
    co_return;
}

QString CashApi::restoredSecret(const QString& key)
{
    const QString stored = m_store->text(key).value_or(QString());
    QString secret = m_store->secret(key);
    if (!stored.isEmpty() && secret.isEmpty()) {
        // Unreadable now means unreadable for good (a damaged value, a key
        // replaced or no longer private): keeping it would only bring the
        // login screen back at every start without a word.
        m_store->remove(key);
        m_restoreNotice = QStringLiteral("La session enregistrée n’a pas pu être relue : reconnectez-vous.");
    }
    return secret;
}

QCoro::Task<> CashApi::logout()
{
    m_token.clear();
    co_await clearLan();
    m_store->remove(Keys::token);
}

QCoro::Task<> CashApi::clearLan()
{
    m_lanBaseUrl.clear();
    m_lanToken.clear();
    m_lanLabel.clear();
    m_lanActive = false;
    m_store->remove(Keys::lanBase);
    m_store->remove(Keys::lanToken);
    m_store->remove(Keys::lanLabel);
    co_return;
}

namespace {

// The four numbers of an IPv4 address written the canonical way (decimal, no
// leading zero, each at most 255), or nothing. Other spellings ("010.1.1.1",
// "0172.22.1.1", "10.1") name other hosts once the URL library has read them.
std::optional<std::array<int, 4>> canonicalIpv4(const QString& host)
{
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    std::array<int, 4> numbers{};
    for (int index = 0; index < 4; ++index) {
        const QString& part = parts[index];
        const bool digitsOnly = !part.isEmpty() && part.size() <= 3
            && std::all_of(part.begin(), part.end(),
                           [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
        if (!digitsOnly || (part.size() > 1 && part.front() == QLatin1Char('0')))
            return std::nullopt;
        numbers[index] = part.toInt();
        if (numbers[index] > 255)
            return std::nullopt;
    }
    return numbers;
}

}  // namespace

bool CashApi::isPrivateHttp(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0)
        return false;
    // The host as typed must be the host the request will go to: QUrl rewrites
    // short and octal forms ("10.0.0", "010.1.1.1") into other addresses, and a
    // name would be resolved by DNS to any machine. The password is sent in
    // clear to this host, so only a literal private address qualifies.
    static const QRegularExpression authority(QStringLiteral("^[^:]+://(?:[^@/?#]*@)?([^:/?#]*)"));
    const QString host = authority.match(address).captured(1).toLower();
    if (host != url.host())
        return false;
    if (host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1"))
        return true;
    const auto ip = canonicalIpv4(host);
    if (!ip)
        return false;
    const int first = (*ip)[0];
    const int second = (*ip)[1];
    return first == 10 || (first == 192 && second == 168) || (first == 172 && second >= 16 && second <= 31);
}

QCoro::Task<JsonObject> CashApi::requestLogin(QString base, QString username, QString password,
                                              std::chrono::milliseconds limit)
{
    QNetworkRequest request = bareRequest(QUrl(base + endpoints::login, QUrl::StrictMode));
    request.setRawHeader("Content-Type", "application/json; charset=utf-8");
    const JsonObject body{{"username", username.trimmed().toStdString()}, {"password", password.toStdString()}};
    const HttpReply reply = co_await exchange(*m_network, request, "POST", QByteArray::fromStdString(body.dump()),
                                              limit, m_limits.answerSize);
    co_return decode(reply.status, reply.body);
}

QCoro::Task<> CashApi::attachLan(LanBridge bridge, QString username, QString password)
{
    const JsonObject answer = co_await requestLogin(bridge.baseUrl, username, password, m_limits.bridgeLogin);
    if (textAt(answer, "role") != QLatin1String("caisse"))
        throw CashError(QStringLiteral("Le pont local a répondu avec un compte non caisse."));
    m_lanBaseUrl = bridge.baseUrl;
    m_lanToken = textAt(answer, "token");
    m_lanActive = !m_lanToken.isEmpty();
    m_lanLabel = bridge.company.isEmpty() ? bridge.baseUrl : bridge.company;
    if (!bridge.server.isEmpty())
        m_lanLabel += QStringLiteral(" · ") + bridge.server;
    m_store->setText(Keys::lanBase, m_lanBaseUrl);
    m_store->setSecret(Keys::lanToken, m_lanToken);
    m_store->setText(Keys::lanLabel, m_lanLabel);
}

QCoro::Task<std::optional<LanBridge>> CashApi::login(QString address, QString username, QString password,
                                                     std::optional<LanBridge> chosen)
{
    QString normalized = address.trimmed();
    while (normalized.endsWith(QLatin1Char('/')))
        normalized.chop(1);
    const bool typedBridge = isPrivateHttp(normalized);
    if (!normalized.startsWith(QLatin1String("https://")) && !typedBridge)
        throw CashError(QStringLiteral("Utilisez une adresse HTTPS, ou un pont local détecté."));
    const QString typedName = username.trimmed();

    // Bridge phase: every failure here only means "no bridge".
    m_baseUrl = typedBridge ? m_cloudDefault : normalized;
    std::optional<LanBridge> attached;
    try {
        // Credentials only go to a bridge the user chose or that answered the
        // health check as one: discovery confirms every candidate it returns.
        QList<LanBridge> candidates;
        if (chosen)
            candidates.append(*chosen);
        else
            candidates = co_await LanDiscovery(m_discoveryScope).discover();
        for (const LanBridge& candidate : candidates) {
            if (!candidate.cashReady)
                continue;
            try {
                co_await attachLan(candidate, typedName, password);
                attached = candidate;
                break;
            } catch (const std::exception&) {
                // Refused or unreachable: try the next bridge.
            }
        }
        if (!attached && typedBridge) {
            const LanBridge typed{normalized, QString(), QString(), true};
            co_await attachLan(typed, typedName, password);
            attached = typed;
        }
    } catch (const std::exception&) {
        attached.reset();
    }
    if (!attached)
        co_await clearLan();

    // Cloud phase.
    std::exception_ptr cloudFailure;
    JsonObject answer;
    try {
        answer = co_await requestLogin(m_baseUrl, typedName, password, m_limits.cloudLogin);
    } catch (const std::exception&) {
        cloudFailure = std::current_exception();
    }
    const bool cloudIsCashier = !cloudFailure && textAt(answer, "role") == QLatin1String("caisse");
    if (!attached && cloudFailure)
        std::rethrow_exception(cloudFailure);
    if (!attached && !cloudIsCashier)
        throw CashError(
            QStringLiteral("Ce compte est réservé au magasinier. Activez un compte LEDRAVINE dans le bridge."));

    if (cloudIsCashier) {
        m_token = textAt(answer, "token");
        const Json& name = valueAt(answer, "username");
        m_username = name.is_null() ? typedName : textOf(name);
        m_company = textAt(answer, "company");
        m_accountOwner = flagAt(answer, "account_owner");
        m_canEditMovements = m_accountOwner || flagAt(answer, "can_edit_cash_movements");
    } else {
        // Bridge only: the cloud refused the role or could not be reached.
        // The token and company of the previous session stay as they were.
        if (cloudFailure) {
            m_username = typedName;
            m_accountOwner = true;
        }
        if (m_username.isEmpty())
            m_username = typedName;
        m_canEditMovements = true;
    }

    m_store->setText(Keys::base, m_baseUrl);
    m_store->setSecret(Keys::token, m_token);
    m_store->setText(Keys::username, m_username);
    m_store->setText(Keys::company, m_company);
    m_store->setFlag(Keys::owner, m_accountOwner);
    m_store->setFlag(Keys::canEdit, m_canEditMovements);
    co_return attached;
}

QCoro::Task<JsonObject> CashApi::refreshSageCompany()
{
    JsonObject meta = co_await get(endpoints::meta);
    const Json& societe = valueAt(meta, "societe");
    m_companyInfo = societe.is_object() ? societe : JsonObject::object();
    m_canEditMovements = m_accountOwner || flagAt(meta, "can_edit_cash_movements");
    m_lockedUntil = textAt(meta, "locked_until");
    co_return meta;
}

bool CashApi::isDayClosed(const QString& day) const
{
    const QString trimmed = day.trimmed();
    if (trimmed.isEmpty() || m_lockedUntil.isEmpty())
        return false;
    return trimmed.compare(m_lockedUntil, Qt::CaseSensitive) <= 0;
}

bool CashApi::preferLan(const QString& path) const
{
    return m_lanActive && !m_lanBaseUrl.isEmpty() && !m_lanToken.isEmpty() && path.startsWith(endpoints::cashPrefix);
}

bool CashApi::lanJournalOnly(const QString& path)
{
    const QString bare = path.section(QLatin1Char('?'), 0, 0);
    static const QString journalPaths[] = {
        endpoints::closings,
        endpoints::summary,
        endpoints::dailyReport,
        endpoints::movements,
    };
    for (const QString& journalPath : journalPaths) {
        if (bare == journalPath)
            return true;
    }
    return bare.startsWith(endpoints::movements + QLatin1Char('/'));
}

QCoro::Task<HttpReply> CashApi::send(QString base, QString path, QByteArray query, QString bearer, QByteArray verb,
                                     QByteArray body, std::chrono::milliseconds limit)
{
    QByteArray address = (base + path).toUtf8();
    if (!query.isEmpty())
        address += '?' + query;
    QNetworkRequest request = bareRequest(QUrl::fromEncoded(address, QUrl::StrictMode));
    request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
    if (verb != "GET")
        request.setRawHeader("Content-Type", "application/json; charset=utf-8");
    co_return co_await exchange(*m_network, request, std::move(verb), std::move(body), limit, m_limits.answerSize);
}

QCoro::Task<JsonObject> CashApi::get(QString path, Query query)
{
    // The session is read once, at the start: a login or logout meanwhile
    // does not mix two sessions in one request.
    const QString cloudBase = m_baseUrl;
    const QString cloudToken = m_token;
    const QByteArray encodedQuery = encodeQuery(query);
    if (preferLan(path)) {
        // The bridge's answer is final for journal paths: the cloud never
        // sees a second copy of the cash book's requests.
        const bool bridgeIsFinal = lanJournalOnly(path);
        try {
            const HttpReply reply =
                co_await send(m_lanBaseUrl, path, encodedQuery, m_lanToken, "GET", {}, m_limits.bridgeGet);
            if (reply.status >= 400 && !bridgeIsFinal) {
                // Refused by the bridge: ask the cloud below.
            } else {
                co_return decode(reply.status, reply.body);
            }
        } catch (const CashError&) {
            if (bridgeIsFinal)
                throw;
        }
    }
    if (cloudToken.isEmpty())
        throw CashError(QStringLiteral("Pont local indisponible et aucune session cloud."));
    const HttpReply reply = co_await send(cloudBase, path, encodedQuery, cloudToken, "GET", {}, m_limits.cloudGet);
    co_return decode(reply.status, reply.body);
}

QCoro::Task<JsonObject> CashApi::post(QString path, JsonObject body)
{
    const QByteArray payload = QByteArray::fromStdString(body.dump(-1, ' ', false, Json::error_handler_t::replace));
    if (preferLan(path)) {
        const HttpReply reply = co_await send(m_lanBaseUrl, path, {}, m_lanToken, "POST", payload, m_limits.bridgePost);
        co_return decode(reply.status, reply.body);
    }
    const HttpReply reply = co_await send(m_baseUrl, path, {}, m_token, "POST", payload, m_limits.cloudPost);
    co_return decode(reply.status, reply.body);
}

namespace {

// A server's message as one line for a banner or a terminal: what follows the
// first line break, and what passes a few lines of text, is cut.
QString messageLine(const QString& message)
{
    constexpr qsizetype kMaxLength = 300;
    qsizetype end = message.size();
    for (qsizetype at = 0; at < message.size(); ++at) {
        if (message[at] == QLatin1Char('\n') || message[at] == QLatin1Char('\r')) {
            end = at;
            break;
        }
    }
    if (end <= kMaxLength)
        return message.left(end).trimmed();
    qsizetype cut = kMaxLength;
    if (message[cut - 1].isHighSurrogate())
        --cut;
    return message.left(cut).trimmed() + QStringLiteral("…");
}

}  // namespace

JsonObject CashApi::decode(int status, const QByteArray& body)
{
    // Any body that is not UTF-8 JSON is unreadable, whatever the status: an
    // HTML error page from a proxy says nothing the user can act on.
    const Json parsed = parseBoundedJson<Json>(std::string_view(body.constData(), std::size_t(body.size())));
    if (parsed.is_discarded())
        throw CashError(QStringLiteral("Réponse serveur illisible (%1).").arg(status));
    JsonObject object = parsed.is_object() ? parsed : JsonObject::object();
    if (status < 400)
        return object;
    const Json& detail = valueAt(object, "detail");
    if (!detail.is_null())
        throw CashError(messageLine(textOf(detail)));
    throw CashError(QStringLiteral("Erreur du serveur (%1).").arg(status));
}

JsonList listOf(const Json& value)
{
    JsonList objects;
    if (!value.is_array())
        return objects;
    for (const Json& element : value) {
        if (element.is_object())
            objects.push_back(element);
    }
    return objects;
}

JsonObject mapOf(const Json& value)
{
    return value.is_object() ? value : JsonObject::object();
}

}  // namespace ledravine
