/*
 * Asks a yes/no question or for a line of text in a dialog, as coroutines that resume when the
 * dialog finishes. confirmerOver() and textAskerOver() bind a host widget and return functions
 * that start them. The host is held by a QPointer, so if it is already gone no dialog opens and
 * the answer is false or nullopt, the same as when the user does not accept.
 */
#include "ui/question_dialogs.h"

#include "seams/detached.h"
#include "ui/button.h"
#include "ui/dialog.h"
#include "ui/dialog_run.h"
#include "ui/text_field.h"
#include "ui/text_line.h"
#include "ui/theme.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

namespace ledravine::ui {

namespace {

// A dialog whose two footer buttons answer no and yes.
Dialog* questionDialog(const QString& title, const QString& no, const QString& yes, QWidget* host)
{
    auto* dialog = new Dialog(title, host);
    dialog->setCardSize(440);
    QObject::connect(dialog->addButton(no, Button::Variant::Text), &Button::clicked, dialog, &QDialog::reject);
    QObject::connect(dialog->addButton(yes, Button::Variant::Filled), &Button::clicked, dialog, &QDialog::accept);
    return dialog;
}

// The parameters are taken by value, so the coroutine's frame holds its own copies; a reference
// could dangle while the dialog is awaited.
QCoro::Task<bool> confirm(QPointer<QWidget> host, Confirmation question)
{
    if (!host)
        co_return false;
    Dialog* dialog = questionDialog(question.title, question.no, question.yes, host);
    dialog->bodyLayout()->addWidget(textLine(question.text, colors::navy));
    co_return co_await runDialog(dialog) == QDialog::Accepted;
}

// Writes what the request's help gives into `field`, if the field is still
// there when it has been worked out.
QCoro::Task<> fillFromHelp(QPointer<TextField> field, std::function<QCoro::Task<std::optional<QString>>()> help)
{
    // The callable lives in this coroutine's frame, so its captures last through the wait. An
    // answer of nullopt leaves the field's text as it was.
    const std::optional<QString> text = co_await help();
    if (field && text)
        field->setText(*text);
}

QCoro::Task<std::optional<QString>> askText(QPointer<QWidget> host, TextRequest request)
{
    if (!host)
        co_return std::nullopt;
    Dialog* dialog = questionDialog(request.title, request.back, request.confirm, host);
    if (!request.notice.isEmpty()) {
        auto* notice = textLine(request.notice, colors::navy);
        // The #notice selector in the style sheet matches this object name.
        notice->setObjectName(QStringLiteral("notice"));
        notice->setStyleSheet(
            QStringLiteral("#notice { color: %1; background: %2; border-radius: 12px; padding: 12px; }")
                .arg(colors::navy.name(), colors::tintOrange.name()));
        dialog->bodyLayout()->addWidget(notice);
    }
    if (!request.text.isEmpty()) {
        dialog->bodyLayout()->addWidget(textLine(request.text, colors::navy));
        dialog->bodyLayout()->addSpacing(16);
    }
    auto* field = new TextField(request.fieldLabel);
    field->setObjectName(QStringLiteral("answer"));
    field->setText(request.initial);
    if (request.decimal)
        field->setKeyboard(TextField::Keyboard::Decimal);
    dialog->bodyLayout()->addWidget(field);
    if (request.help) {
        auto* help = new Button(request.helpLabel, Button::Variant::Text);
        help->setObjectName(QStringLiteral("fieldHelp"));
        dialog->bodyLayout()->addWidget(help, 0, Qt::AlignLeft);
        // With the field as context object the connection ends when the field is destroyed. Each
        // click starts a task of its own with a copy of the callable.
        QObject::connect(help, &Button::clicked, field,
                         [field, work = request.help] { startDetached(fillFromHelp(field, work)); });
    }
    if (request.liveLine) {
        // Worked out here for the initial text, which was set before textChanged was connected.
        auto* live = textLine(request.liveLine(request.initial), colors::muted);
        live->setObjectName(QStringLiteral("liveLine"));
        // A hidden label takes no room in the layout, so an empty result leaves no blank line.
        live->setVisible(!live->text().isEmpty());
        dialog->bodyLayout()->addWidget(live);
        QObject::connect(field, &TextField::textChanged, live,
                         [live, compute = request.liveLine](const QString& typed) {
                             live->setText(compute(typed));
                             live->setAccessibleName(live->text());
                             live->setVisible(!live->text().isEmpty());
                         });
    }
    // Read when the dialog finishes, before it is deleted.
    auto answer = std::make_shared<QString>();
    // The string is shared by this slot and the coroutine: the slot fills it on acceptance, and
    // the coroutine reads it after the wait without touching the field.
    QObject::connect(dialog, &QDialog::accepted, field, [field, answer] { *answer = field->text(); });
    // Enter in the field accepts as the yes button does, so it also goes through the slot above.
    QObject::connect(field, &TextField::returnPressed, dialog, &QDialog::accept);
    if (co_await runDialog(dialog) != QDialog::Accepted)
        co_return std::nullopt;
    co_return *answer;
}

}  // namespace

Confirmer confirmerOver(QWidget* host)
{
    // Each call copies the pointer into the coroutine, so the returned function need not outlive
    // the dialog it opened.
    return [host = QPointer<QWidget>(host)](const Confirmation& question) { return confirm(host, question); };
}

TextAsker textAskerOver(QWidget* host)
{
    return [host = QPointer<QWidget>(host)](const TextRequest& request) { return askText(host, request); };
}

}  // namespace ledravine::ui
