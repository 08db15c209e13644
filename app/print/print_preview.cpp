/*
 * Shows a finished report's PDF in a dialog and lets the user save or print it. The constructor
 * loads the report's bytes into the viewer; the two buttons and their shortcuts start the save()
 * and print() coroutines, which reach the system dialogs through the PrintServices they were
 * given. A print ends in sendToPrinter, which writes the PDF to a file, hands it to a print queue,
 * or paints the report afresh, as the chosen printer allows. Both coroutines share one busy flag
 * and report their outcome in the status line.
 */
#include "print/print_preview.h"

#include "cash_api/cash_error.h"
#include "seams/detached.h"
#ifndef Q_OS_WIN
#include "print/print_queue.h"
#endif
#include "print/pdf_renderer.h"
#include "print/saved_file.h"
#include "ui/dialog_run.h"
#include "ui/icon.h"
#include "ui/text_line.h"
#include "ui/theme.h"

#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QShortcut>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace ledravine {

namespace {

// Shared by the buttons, the shortcuts and keys(), so that the listed keys and labels match those
// in force.
const QKeySequence printKey(Qt::CTRL | Qt::Key_P);
const QKeySequence saveKey(Qt::CTRL | Qt::Key_S);
const QString printText = QStringLiteral("Imprimer…");
const QString saveText = QStringLiteral("Enregistrer le PDF…");

QString pagesText(int count)
{
    // French keeps the singular below two: 0 gives "0 page", 1 gives "1 page", 2 gives "2 pages".
    return QString::number(count) + (count >= 2 ? QStringLiteral(" pages") : QStringLiteral(" page"));
}

// Gives an empty string when the user cancels, which save() takes as nothing to do. The name is
// taken by value because the coroutine's frame must own it across the suspension.
QCoro::Task<QString> systemSavePath(QWidget* parent, QString suggestedName)
{
    auto* dialog = new QFileDialog(parent, QStringLiteral("Enregistrer ") + suggestedName);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(suggestedName);
    const ui::DialogEnd<QString> end = co_await ui::runDialogReading(
        dialog, [](const QFileDialog& chosen) { return chosen.selectedFiles().value(0); }, QString());
    co_return end.code == QDialog::Accepted ? end.value : QString();
}

QCoro::Task<bool> systemPrint(QWidget* parent, PrintedReport report)
{
    // The printer outlives the dialog: its settings are read after it closed.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(report.fileName);
    auto* dialog = new QPrintDialog(printer.get(), parent);
    dialog->setWindowTitle(QStringLiteral("Imprimer ") + report.fileName);
    // setOptions replaces the whole set, so an option left out here is switched off.
    dialog->setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintToFile
                       | QAbstractPrintDialog::PrintShowPageSize);
    const int code = co_await ui::runDialog(dialog);
    if (code != QDialog::Accepted)
        co_return false;
    // An exception thrown here travels through the task to the co_await in PrintPreview::print(),
    // which shows it.
    sendToPrinter(*printer, report);
    co_return true;
}

}  // namespace

PrintServices PrintServices::system()
{
    return {systemSavePath, systemPrint};
}

PrinterRoute routeFor(const QPrinter& printer)
{
    // Tested before the printer's name, so that printing to a PDF file takes the file route
    // whatever name the printer carries.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return PrinterRoute::file;
#ifndef Q_OS_WIN
    if (!printer.printerName().isEmpty() && cupsAvailable())
        return PrinterRoute::queue;
#endif
    return PrinterRoute::painted;
}

void sendToPrinter(QPrinter& printer, const PrintedReport& report, PrinterRoute route)
{
    switch (route) {
    case PrinterRoute::file:
        writeFileAtomically(printer.outputFileName(), report.pdf);
        return;
    case PrinterRoute::queue:
        // Without CUPS (Windows) a queue is painted as any other printer.
#ifndef Q_OS_WIN
        submitPdf(report.pdf,
                  {printer.printerName(), report.fileName, printer.copyCount(), printer.pageRanges().toString()});
        return;
#endif
    case PrinterRoute::painted:
        // This route needs report.document to be set; the other two read the ready-made PDF. With
        // pages 2-3 of 5 selected, two pages are painted, still numbered among five.
        paintReport(printer, *report.document, printer.pageRanges());
        return;
    }
}

void sendToPrinter(QPrinter& printer, const PrintedReport& report)
{
    sendToPrinter(printer, report, routeFor(printer));
}

// The base class is built first, so it reads the file name before the report is moved into
// m_report.
PrintPreview::PrintPreview(PrintedReport report, PrintServices services, QWidget* parent)
    : ui::Dialog(report.fileName, parent)
    , m_report(std::move(report))
    , m_services(std::move(services))
    , m_buffer(new QBuffer(this))
    , m_document(new QPdfDocument(this))
    , m_view(new QPdfView(this))
{
    setObjectName(QStringLiteral("printPreview"));
    setCloseButtonVisible(true);
    setCardSize(980, 2000);
    // QBuffer ignores setData once open, so the data goes in first. The document reads from this
    // buffer, which must therefore stay open behind it.
    m_buffer->setData(m_report.pdf);
    m_buffer->open(QIODevice::ReadOnly);
    m_document->load(m_buffer);

    m_view->setDocument(m_document);
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_view->setPageSpacing(12);
    m_view->setMinimumHeight(360);
    m_view->setAccessibleName(QStringLiteral("Aperçu de ") + m_report.fileName);
    m_view->setStyleSheet(QStringLiteral("QPdfView { background: #E8EDF2; border: none; }"));
    bodyLayout()->addWidget(m_view, 1);

    m_status = ui::textLine(pagesText(pageCount()), ui::colors::muted, 14);
    m_status->setObjectName(QStringLiteral("previewStatus"));
    bodyLayout()->addWidget(m_status);

    m_save = addButton(saveText);
    m_print = addButton(ui::icons::print, printText, ui::Button::Variant::Filled);
    ui::Button* close = addButton(QStringLiteral("Fermer"));
    connect(m_save, &ui::Button::clicked, this, [this] { startDetached(save()); });
    connect(m_print, &ui::Button::clicked, this, [this] { startDetached(print()); });
    ui::showShortcut(*m_save, saveText, saveKey);
    ui::showShortcut(*m_print, printText, printKey);
    // The preview is a sub-window of the window it is drawn in: Qt matches
    // these only while the focus is inside it, never from the screen behind
    // it nor from a dialog opened over it.
    for (const auto& [key, button] : {std::pair{printKey, m_print}, std::pair{saveKey, m_save}}) {
        auto* shortcut = new QShortcut(key, this);
        // The pointer is copied into the lambda: the list the loop walks is gone by the time a key
        // is pressed.
        connect(shortcut, &QShortcut::activated, button, [button = button] {
            // As the button would: nothing while a print or a save runs.
            if (button->isEnabled())
                button->click();
        });
    }
    connect(close, &ui::Button::clicked, this, &QDialog::accept);
    m_print->setFocus();
}

PrintPreview::~PrintPreview()
{
    // The view lets go of the document before the buffer it reads goes.
    m_view->setDocument(nullptr);
}

ui::KeyGroup PrintPreview::keys()
{
    return {QStringLiteral("Aperçu avant impression"),
            {{ui::keyText(printKey), printText}, {ui::keyText(saveKey), saveText}}};
}

int PrintPreview::pageCount() const
{
    return m_document->pageCount();
}

QString PrintPreview::statusText() const
{
    return m_status->text();
}

QString PrintPreview::failure() const
{
    return m_failure;
}

// Locks out both actions at once, so a save cannot start during a print, nor the reverse.
void PrintPreview::setBusy(bool busy)
{
    m_busy = busy;
    m_save->setEnabled(!busy);
    m_print->setEnabled(!busy);
}

void PrintPreview::say(const QString& text, bool failure)
{
    // A success clears the failure left by an earlier attempt.
    m_failure = failure ? text : QString();
    m_status->setText(pagesText(pageCount()) + QStringLiteral(" • ") + text);
    m_status->setAccessibleName(m_status->text());
    // The line took its colour from a style sheet, which a palette cannot
    // override.
    m_status->setStyleSheet(QStringLiteral("color: %1;").arg((failure ? ui::colors::error : ui::colors::muted).name()));
}

QCoro::Task<> PrintPreview::save()
{
    if (m_busy)
        co_return;
    // The preview may be destroyed while the dialog is open. The guard lives in the coroutine's
    // frame, so it can still be read then, and must be checked before any member is touched.
    QPointer<PrintPreview> guard(this);
    setBusy(true);
    const QString path = co_await m_services.chooseSavePath(this, m_report.fileName);
    if (!guard)
        co_return;
    // After a cancel the status line stays as it was.
    if (!path.isEmpty()) {
        try {
            writeFileAtomically(path, m_report.pdf);
            say(QStringLiteral("PDF enregistré : ") + QDir::toNativeSeparators(path), false);
        } catch (const std::exception& error) {
            say(clean(error), true);
        }
    }
    setBusy(false);
}

QCoro::Task<> PrintPreview::print()
{
    if (m_busy)
        co_return;
    QPointer<PrintPreview> guard(this);
    setBusy(true);
    // The outcome waits in locals because say() touches members, and whether the preview still
    // exists is known only after the guard check below.
    QString failure;
    bool sent = false;
    try {
        sent = co_await m_services.print(this, m_report);
    } catch (const std::exception& error) {
        failure = clean(error);
    }
    if (!guard)
        co_return;
    // A cancelled print leaves no failure and sent false, so nothing is said and the buttons are
    // simply enabled again.
    if (!failure.isEmpty())
        say(failure, true);
    else if (sent)
        say(QStringLiteral("Document envoyé à l’imprimante."), false);
    setBusy(false);
}

}  // namespace ledravine
