#include "lan_discovery/lan_discovery.h"

#include "bounded_json/bounded_json.h"

#include <QCoroNetworkReply>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkDatagram>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QStringDecoder>
#include <QTimer>
#include <QUdpSocket>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <vector>

namespace ledravine {

namespace {

const QByteArray kQuery = QByteArrayLiteral("QUENTARIUM?");
const QString kBeaconPrefix = QStringLiteral("QUENTARIUM");
const std::string kService = "QUENTARIUM";

struct DeleteLater
{
    void operator()(QObject* object) const { object->deleteLater(); }
};

QString bridgeUrl(const QString& host, quint16 port)
{
    return QStringLiteral("http://") + host + QLatin1Char(':') + QString::number(port);
}

// A usable bridge address is an IPv4 address written as a plain dotted quad;
// anything else (a host name, a port, a path) would let a datagram shape the
// address that is then requested.
bool isDottedQuad(const QString& text)
{
    const QHostAddress address(text);
    return address.protocol() == QAbstractSocket::IPv4Protocol && address.toString() == text;
}

std::optional<quint16> decimalPort(const QString& text)
{
    const bool digitsOnly =
        !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!digitsOnly)
        return std::nullopt;
    bool ok = false;
    const uint value = text.toUInt(&ok);
    if (!ok || value == 0 || value > 65535)
        return std::nullopt;
    return static_cast<quint16>(value);
}

// The character set named by a Content-Type value, "" when none is.
QByteArray charsetOf(const QByteArray& contentType)
{
    const QList<QByteArray> parts = contentType.split(';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray part = parts.at(i).trimmed();
        const qsizetype equals = part.indexOf('=');
        if (equals <= 0 || part.left(equals).trimmed().toLower() != "charset")
            continue;
        QByteArray value = part.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

std::optional<QString> decodeHealthBody(const QByteArray& contentType, const QByteArray& body)
{
    QByteArray charset = charsetOf(contentType);
    if (charset.isEmpty()) {
        const QByteArray mediaType = contentType.split(';').constFirst().trimmed().toLower();
        charset = mediaType == "application/json" ? QByteArrayLiteral("UTF-8") : QByteArrayLiteral("ISO-8859-1");
    }
    QStringDecoder decoder(charset.constData());
    if (!decoder.isValid())
        return std::nullopt;
    QString text = decoder.decode(body);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// A JSON value as text: a string as it is, anything else in its JSON form.
QString textOf(const nlohmann::json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// The text of the first of `keys` present and not null, "" when there is none.
QString firstText(const nlohmann::json& object, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const auto found = object.find(key);
        if (found != object.end() && !found->is_null())
            return textOf(*found);
    }
    return {};
}

bool isTrue(const nlohmann::json& object, const char* key)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

std::optional<LanBridge> bridgeFromHealth(const QString& baseUrl, const QByteArray& contentType, const QByteArray& body)
{
    const std::optional<QString> text = decodeHealthBody(contentType, body);
    if (!text)
        return std::nullopt;
    const nlohmann::json answer = parseBoundedJson<nlohmann::json>(text->toStdString());
    if (!answer.is_object())
        return std::nullopt;
    const auto service = answer.find("service");
    if (service == answer.end() || !service->is_string() || service->get<std::string>() != kService)
        return std::nullopt;
    LanBridge bridge;
    bridge.baseUrl = baseUrl;
    bridge.company = firstText(answer, {"company", "database"});
    bridge.server = firstText(answer, {"server"});
    bridge.cashReady = isTrue(answer, "cash") || isTrue(answer, "cash_ready");
    return bridge;
}

// Candidates keyed by base address, in the order the addresses first came;
// addresses past the first DiscoveryScope::kMaxCandidates are ignored.
class CandidateTable
{
public:
    void store(const LanBridge& bridge)
    {
        const auto known = m_index.constFind(bridge.baseUrl);
        if (known != m_index.cend()) {
            m_bridges[*known] = bridge;
            return;
        }
        if (m_bridges.size() >= DiscoveryScope::kMaxCandidates)
            return;
        m_index.insert(bridge.baseUrl, m_bridges.size());
        m_bridges.append(bridge);
    }

    const QList<LanBridge>& bridges() const { return m_bridges; }

private:
    QList<LanBridge> m_bridges;
    QHash<QString, qsizetype> m_index;
};

void receiveBeacons(QUdpSocket& socket, CandidateTable& table)
{
    while (socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket.receiveDatagram();
        if (!datagram.isValid())
            return;
        const auto bridge =
            LanDiscovery::parseBeacon(QString::fromUtf8(datagram.data()), datagram.senderAddress().toString());
        if (bridge)
            table.store(*bridge);
    }
}

void sortBridges(QList<LanBridge>& bridges)
{
    std::stable_sort(bridges.begin(), bridges.end(), [](const LanBridge& a, const LanBridge& b) {
        if (a.cashReady != b.cashReady)
            return a.cashReady;
        return a.company < b.company;
    });
}

}  // namespace

struct LanDiscovery::Context
{
    DiscoveryScope scope;
    // Deleted later: the last task to finish may drop the context from inside
    // one of the manager's own signals.
    std::unique_ptr<QNetworkAccessManager, DeleteLater> network;
};

// The candidates of one search and what their health checks gave, by
// position; `next` is the first candidate no worker has taken yet.
struct LanDiscovery::ConfirmationQueue
{
    QList<LanBridge> candidates;
    QList<std::optional<LanBridge>> results;
    qsizetype next = 0;
};

LanDiscovery::LanDiscovery(DiscoveryScope scope)
{
    auto context = std::make_shared<Context>();
    context->scope = std::move(scope);
    context->network.reset(new QNetworkAccessManager);
    // Bridges are reached directly; a proxy would carry the probes elsewhere.
    context->network->setProxy(QNetworkProxy::NoProxy);
    m_context = std::move(context);
}

LanDiscovery::~LanDiscovery() = default;

const DiscoveryScope& LanDiscovery::scope() const
{
    return m_context->scope;
}

QCoro::Task<QList<LanBridge>> LanDiscovery::discover() const
{
    return runDiscover(m_context);
}

QCoro::Task<std::optional<LanBridge>> LanDiscovery::confirm(const QString& baseUrl) const
{
    return runConfirm(m_context, baseUrl, QDeadlineTimer(QDeadlineTimer::Forever));
}

QCoro::Task<QList<LanBridge>> LanDiscovery::probeLocalFallbacks() const
{
    return runProbes(m_context, QDeadlineTimer(QDeadlineTimer::Forever));
}

std::optional<LanBridge> LanDiscovery::parseBeacon(const QString& text, const QString& sender)
{
    if (!text.startsWith(kBeaconPrefix))
        return std::nullopt;
    QHash<QString, QString> fields;
    const QStringList pieces = text.split(QLatin1Char(';'));
    for (const QString& piece : pieces) {
        const qsizetype equals = piece.indexOf(QLatin1Char('='));
        if (equals > 0)
            fields.insert(piece.left(equals), piece.mid(equals + 1));
    }
    QString host = fields.value(QStringLiteral("ip")).trimmed();
    if (host.isEmpty())
        host = sender;
    if (host == QLatin1String("0.0.0.0") || !isDottedQuad(host))
        return std::nullopt;
    LanBridge bridge;
    bridge.baseUrl =
        bridgeUrl(host, decimalPort(fields.value(QStringLiteral("port"))).value_or(DiscoveryScope::kBridgePort));
    bridge.company = fields.value(QStringLiteral("company"));
    bridge.server = fields.value(QStringLiteral("server"));
    bridge.cashReady = fields.value(QStringLiteral("cash")) == QLatin1String("1");
    return bridge;
}

QStringList LanDiscovery::fallbackHosts(const QList<QHostAddress>& localAddresses)
{
    QStringList hosts{QStringLiteral("127.0.0.1")};
    const auto add = [&hosts](const QString& host) {
        if (!hosts.contains(host))
            hosts.append(host);
    };
    for (const QHostAddress& address : localAddresses) {
        const QString text = address.toString();
        const QStringList parts = text.split(QLatin1Char('.'));
        if (parts.size() != 4)
            continue;
        add(parts.mid(0, 3).join(QLatin1Char('.')) + QStringLiteral(".1"));
        add(text);
    }
    return hosts;
}

QCoro::Task<QList<LanBridge>> LanDiscovery::runDiscover(std::shared_ptr<const Context> context)
{
    const DiscoveryScope& scope = context->scope;
    const QDeadlineTimer searchEnd(scope.searchTimeLimit);
    CandidateTable table;
    {
        // Qt enables broadcasting on every UDP socket it opens.
        QUdpSocket socket;
        if (socket.bind(scope.bindAddress, 0)) {
            QObject::connect(&socket, &QUdpSocket::readyRead, &socket,
                             [&socket, &table] { receiveBeacons(socket, table); });
            if (scope.allows(scope.broadcastAddress.toString()))
                socket.writeDatagram(kQuery, scope.broadcastAddress, scope.queryPort);
            co_await QCoro::sleepFor(scope.listeningWindow);
            // Replies already queued when the window closes still count.
            receiveBeacons(socket, table);
        }
    }
    if (table.bridges().isEmpty()) {
        const QList<LanBridge> probed = co_await runProbes(context, searchEnd);
        for (const LanBridge& bridge : probed)
            table.store(bridge);
    }

    // A few health checks at a time, each worker taking the next candidate
    // in table order; every check ends by the search's end, so the search
    // does too, however many candidates stay silent.
    auto queue = std::make_shared<ConfirmationQueue>();
    queue->candidates = table.bridges();
    queue->results.resize(queue->candidates.size());
    std::vector<QCoro::Task<>> workers;
    const qsizetype workerCount =
        std::min<qsizetype>(DiscoveryScope::kConcurrentConfirmations, queue->candidates.size());
    for (qsizetype i = 0; i < workerCount; ++i)
        workers.push_back(confirmQueued(context, queue, searchEnd));
    for (QCoro::Task<>& worker : workers)
        co_await worker;

    QList<LanBridge> confirmed;
    for (const std::optional<LanBridge>& bridge : std::as_const(queue->results)) {
        if (bridge)
            confirmed.append(*bridge);
    }
    sortBridges(confirmed);
    co_return confirmed;
}

QCoro::Task<> LanDiscovery::confirmQueued(std::shared_ptr<const Context> context,
                                          std::shared_ptr<ConfirmationQueue> queue, QDeadlineTimer searchEnd)
{
    while (queue->next < queue->candidates.size() && !searchEnd.hasExpired()) {
        const qsizetype index = queue->next++;
        queue->results[index] = co_await runConfirm(context, queue->candidates.at(index).baseUrl, searchEnd);
    }
}

QCoro::Task<std::optional<LanBridge>> LanDiscovery::runConfirm(std::shared_ptr<const Context> context, QString baseUrl,
                                                               QDeadlineTimer searchEnd)
{
    const QUrl url(baseUrl + QStringLiteral("/health"), QUrl::StrictMode);
    if (!url.isValid() || !context->scope.allows(url.host()))
        co_return std::nullopt;

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

    const std::unique_ptr<QNetworkReply, DeleteLater> reply(context->network->get(request));
    // An answer that goes past the limit, or announces that it will, is
    // aborted as soon as it does. The buffer stays bounded, but well above
    // the limit: were it full at the limit itself, the network would stop
    // reading at that point and no further data would come to pass it.
    reply->setReadBufferSize(4 * DiscoveryScope::kMaxHealthAnswer);
    const auto stopPastTheLimit = [answer = reply.get()] {
        const bool declaredLarger =
            answer->header(QNetworkRequest::ContentLengthHeader).toLongLong() > DiscoveryScope::kMaxHealthAnswer;
        if (declaredLarger || answer->bytesAvailable() > DiscoveryScope::kMaxHealthAnswer)
            answer->abort();
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), stopPastTheLimit);
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), stopPastTheLimit);
    // Past the limit the reply is aborted, so a late answer is never read.
    const auto limit = std::min<std::chrono::milliseconds>(
        context->scope.healthTimeLimit,
        std::chrono::duration_cast<std::chrono::milliseconds>(searchEnd.remainingTimeAsDuration()));
    QTimer::singleShot(limit, reply.get(), &QNetworkReply::abort);
    co_await reply.get();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200
        || reply->bytesAvailable() > DiscoveryScope::kMaxHealthAnswer)
        co_return std::nullopt;
    co_return bridgeFromHealth(baseUrl, reply->rawHeader("Content-Type"), reply->readAll());
}

QCoro::Task<> LanDiscovery::probeInto(std::shared_ptr<const Context> context, QString baseUrl, QDeadlineTimer searchEnd,
                                      std::shared_ptr<QList<LanBridge>> found)
{
    if (auto bridge = co_await runConfirm(std::move(context), std::move(baseUrl), searchEnd))
        found->append(*bridge);
}

QCoro::Task<QList<LanBridge>> LanDiscovery::runProbes(std::shared_ptr<const Context> context, QDeadlineTimer searchEnd)
{
    const DiscoveryScope& scope = context->scope;
    QList<QHostAddress> localAddresses;
    try {
        if (scope.localAddresses)
            localAddresses = scope.localAddresses();
    } catch (const std::exception&) {
        // A failed listing leaves only the hosts gathered so far: 127.0.0.1.
    }

    auto found = std::make_shared<QList<LanBridge>>();
    std::vector<QCoro::Task<>> probes;
    const QStringList hosts = fallbackHosts(localAddresses);
    for (const QString& host : hosts) {
        if (scope.allows(host))
            probes.push_back(probeInto(context, bridgeUrl(host, scope.probePort), searchEnd, found));
    }
    // The probes already run side by side; this only waits for the last one.
    for (QCoro::Task<>& probe : probes)
        co_await probe;
    co_return *found;
}

}  // namespace ledravine
