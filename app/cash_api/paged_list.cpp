#include "cash_api/paged_list.h"

#include "cash_api/cash_api.h"
#include "cash_api/cash_error.h"
#include "cash_api/formatting.h"

namespace ledravine {

namespace {

constexpr int kPageSize = 1000;

// The names of a page's entries, in order; entries without one are left out.
Json namesOf(const Json& items, const std::string& idKey)
{
    Json names = Json::array();
    if (!items.is_array())
        return names;
    for (const Json& item : items) {
        const Json& name = valueAt(item, idKey);
        if (!name.is_null())
            names.push_back(name);
    }
    return names;
}

}  // namespace

QCoro::Task<> readPages(CashApi& api, PagedList list, PageReader take, qint64 ceiling)
{
    qint64 offset = 0;
    Json previousNames = Json::array();
    for (int page = 1;; ++page) {
        Query pageQuery = list.query;
        pageQuery.append({QStringLiteral("limit"), QString::number(kPageSize)});
        pageQuery.append({QStringLiteral("offset"), QString::number(offset)});
        JsonObject reply = co_await api.get(list.path, std::move(pageQuery));
        Json items;
        if (const auto found = reply.find("items"); reply.is_object() && found != reply.end())
            items = std::move(*found);
        // The offset moves by what the page held, objects or not, so that a
        // page of stray entries does not make the same page come back.
        const qint64 pageCount = items.is_array() ? qint64(items.size()) : 0;
        if (offset + pageCount > ceiling)
            throw CashError(QStringLiteral("Le serveur annonce plus de %1 %2 : le rapport est arrêté.")
                                .arg(groupThousands(QString::number(ceiling)), list.noun));
        Json names = namesOf(items, list.idKey);
        if (!names.empty() && names == previousNames)
            throw CashError(QStringLiteral("Le serveur renvoie deux fois la même page : le rapport est arrêté."));
        previousNames = std::move(names);
        offset += pageCount;
        const qint64 total = integerAt(reply, "total");
        if (take(page, items, total) || pageCount == 0 || offset >= total)
            co_return;
    }
}

}  // namespace ledravine
