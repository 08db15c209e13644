#pragma once

#include "ui/dialog.h"

#include <QByteArray>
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
    // Opens the system print dialog for the document `fileName` and sends
    // the PDF as it is to the chosen printer; completes with whether it was
    // sent (false: cancelled), fails with a CashError.
    std::function<QCoro::Task<bool>(QWidget* parent, QByteArray pdf, QString fileName)> print;

    // The save dialog and the print dialog of the system.
    static PrintServices system();
};

// Sends the finished PDF, unchanged, where the printer settings say: a CUPS
// queue gets the file itself with the copies and pages chosen, "print to
// file" gets the same bytes, and any other printer gets the pages drawn.
// Fails with a CashError.
void sendToPrinter(QPrinter& printer, const QByteArray& pdf, const QString& fileName);

// A finished report shown before it is printed or saved: its pages zoomed to
// the width, the page count, "Imprimer…", "Enregistrer le PDF…" and
// "Fermer". A failed print or save is said inside the preview, in red, and
// the preview stays open for another try.
class PrintPreview final : public ui::Dialog
{
    Q_OBJECT

public:
    PrintPreview(QByteArray pdf, QString fileName, PrintServices services, QWidget* parent);
    ~PrintPreview() override;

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

    QByteArray m_pdf;
    QString m_fileName;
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
