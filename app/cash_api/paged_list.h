#pragma once

#include "cash_api/http_exchange.h"
#include "cash_api/json.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <string>

namespace ledravine {

class CashApi;

// The most entries a paged list is read to. A year's journal of a busy shop
// is a few hundred thousand movements; a server that announces more is not
// describing a cash book, and reading on would only fill memory.
inline constexpr qint64 kMaxListedEntries = 1'000'000;

// A paged list of the server: asked with "limit" and "offset", answered with
// "items" and "total".
struct PagedList
{
    QString path;
    Query query;
    // The key that names an entry ("id", "doc_key").
    std::string idKey;
    // The entries in the plural, for the messages ("mouvements").
    QString noun;
};

// Told with each page: its number (from 1), its "items" (which it may move
// from) and the server's "total" (0 when absent). Returns true to stop
// reading there.
using PageReader = std::function<bool(int page, Json& items, qint64 total)>;

// Reads `list` 1000 entries at a time until an empty page, the server's
// "total", or `take` stopping it. Fails with a CashError (French message)
// when a page names the same entries as the one before, or when it would
// bring the entries read past `ceiling`; that page is not handed over.
// Fails like CashApi::get otherwise.
QCoro::Task<> readPages(CashApi& api, PagedList list, PageReader take, qint64 ceiling = kMaxListedEntries);

}  // namespace ledravine
