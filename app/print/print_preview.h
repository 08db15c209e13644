#pragma once

#include "print/printed_report.h"
#include "ui/dialog.h"
#include "ui/screen_shortcuts.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

class QBuffer;
class QLabel;
class QPdfDocument;
class QPdfView;
class QPrinter;

namespace ledravine {

// The dialogs the preview opens beyond itself, so that tests can stand in
// for the system's.
struct PrintServices
{
    // Asks where to save a file offered under `suggestedName`; "" when the
    // user cancelled.
    std::function<QCoro::Task<QString>(QWidget* parent, QString suggestedName)> chooseSavePath;
    // Opens the system print dialog for the report's file name and sends the
    // report to the chosen printer (sendToPrinter); completes with whether it
    // was sent (false: cancelled), fails with a CashError.
    std::function<QCoro::Task<bool>(QWidget* parent, PrintedReport report)> print;

    // The save dialog and the print dialog of the system.
    static PrintServices system();
};

// How a report reaches a printer.
enum class PrinterRoute {
    // "Print to file": the PDF bytes, unchanged, in the printer's output file.
    file,
    // A CUPS queue: the PDF bytes, unchanged, with the copies and pages chosen.
    queue,
    // Any other printer (every printer on Windows): the report's layout
    // painted on the printer's pages, as vectors and text, on its paper
    // turned to the report's orientation, only the pages chosen.
    painted,
};

// The route the printer settings call for.
PrinterRoute routeFor(const QPrinter& printer);

// Sends the report to the printer by `route`. Fails with a CashError.
void sendToPrinter(QPrinter& printer, const PrintedReport& report, PrinterRoute route);
// The same, by the route the printer settings call for.
void sendToPrinter(QPrinter& printer, const PrintedReport& report);

// A finished report shown before it is printed or saved: its pages zoomed to
// the width, the page count, "Imprimer…", "Enregistrer le PDF…" and
// "Fermer". Ctrl+P and Ctrl+S press the first two while the focus is in the
// preview. A failed print or save is said inside the preview, in red, and
// the preview stays open for another try.
class PrintPreview final : public ui::Dialog
{
    Q_OBJECT

public:
    PrintPreview(PrintedReport report, PrintServices services, QWidget* parent);
    ~PrintPreview() override;

    // The preview's keys, as the shortcuts sheet lists them.
    static ui::KeyGroup keys();

    int pageCount() const;
    // The line under the pages: the page count, then what the last print
    // or save did.
    QString statusText() const;
    // What the last failed print or save said, while no print or save has
    // succeeded since; "" otherwise. Cancelling a dialog changes nothing.
    QString failure() const;

private:
    QCoro::Task<> save();
    QCoro::Task<> print();
    void setBusy(bool busy);
    void say(const QString& text, bool failure);

    PrintedReport m_report;
    PrintServices m_services;
    QBuffer* m_buffer;
    QPdfDocument* m_document;
    QPdfView* m_view;
    QLabel* m_status;
    ui::Button* m_print;
    ui::Button* m_save;
    bool m_busy = false;
    QString m_failure;
};

}  // namespace ledravine
