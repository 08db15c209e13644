#pragma once

#include "cash_api/json.h"

#include <QString>

namespace ledravine {

class CashApi;

// What a section of the home screen shares with the screen: the session, the
// day and the period every section reads, the meta and summary replies that
// several sections load, and the way to ask for a reload. The home screen's
// state is the host; each section object is given it when created and never
// outlives it.
class SectionHost
{
public:
    virtual CashApi& api() const = 0;
    virtual const QString& day() const = 0;
    virtual const QString& dateFrom() const = 0;
    virtual const QString& dateTo() const = 0;
    // The last day summary read ("/api/v1/caisse/summary").
    virtual const JsonObject& summary() const = 0;

    // Stores a reply of "/api/v1/caisse/meta" or of the day summary.
    virtual void adoptMeta(JsonObject meta) = 0;
    virtual void adoptSummary(JsonObject summary) = 0;

    // A filter of the section changed: redraw, then reload the section from
    // its first page (dropped while a refresh runs).
    virtual void filterChanged() = 0;

protected:
    ~SectionHost() = default;
};

}  // namespace ledravine
