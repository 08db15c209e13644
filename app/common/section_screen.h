#pragma once

#include "cash_api/json.h"
#include "common/section_host.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

namespace ledravine {

class HomePeriod;
class OperationRunner;

// The screen that holds the sections, as their widgets see it: besides
// what a section is given (SectionHost), whether a load runs and how the
// last one ended, the meta reply, the day and period, the way to load the
// next page, and the runner of the operations they start. changed() follows
// every change of any of them.
class SectionScreen : public QObject, public SectionHost
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SectionScreen)

public:
    using QObject::QObject;
    ~SectionScreen() override = default;

    virtual bool loading() const = 0;
    virtual const QString& error() const = 0;
    virtual const JsonObject& meta() const = 0;
    virtual HomePeriod& period() = 0;
    virtual OperationRunner& runner() = 0;
    // Loads what the section shown needs; with `more`, the documents and
    // the journal append their next page. Never fails.
    virtual QCoro::Task<> refresh(bool more = false) = 0;

Q_SIGNALS:
    void changed();
};

}  // namespace ledravine
