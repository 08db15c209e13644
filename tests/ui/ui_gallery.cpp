// Renders every control of the kit to PNG files, for looking at them without
// a display: ui_gallery [folder] (default /tmp/ui-gallery), run with
// QT_QPA_PLATFORM=offscreen.
#include "ui/badge.h"
#include "ui/bottom_navigation_bar.h"
#include "ui/button.h"
#include "ui/calendar_view.h"
#include "ui/card_delegate.h"
#include "ui/card_list.h"
#include "ui/choice_chip.h"
#include "ui/circular_progress.h"
#include "ui/date_picker_dialog.h"
#include "ui/date_range_picker_dialog.h"
#include "ui/drop_down.h"
#include "ui/empty_info.h"
#include "ui/error_banner.h"
#include "ui/figure_tile.h"
#include "ui/icon_button.h"
#include "ui/linear_progress.h"
#include "ui/list_card.h"
#include "ui/navigation_rail.h"
#include "ui/segmented_choice.h"
#include "ui/snackbar.h"
#include "ui/status_chip.h"
#include "ui/switch.h"
#include "ui/text_field.h"
#include "ui/theme.h"
#include "ui/top_bar.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStandardItemModel>
#include <QVBoxLayout>

using namespace ledravine::ui;

namespace {

// Set once in main() before a picture is drawn. save() and overlay() join it to a name with a
// slash and ".png", so "buttons" ends up as /tmp/ui-gallery/buttons.png by default.
QString g_folder;

// Leaves the widget shown afterwards, so a caller can change its state and save it again under a
// second name, as buttons() and fields() do to get their focus pictures.
void save(QWidget* widget, const QString& name)
{
    widget->show();
    // main() never enters an event loop, so this call is what delivers the show, layout and focus
    // events queued so far. Without it the picture could be taken before they have had their
    // effect.
    QApplication::processEvents();
    widget->grab().save(g_folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// A page on the surface colour holding widgets in a column.
QWidget* page(int width)
{
    auto* widget = new QWidget;
    widget->setAutoFillBackground(true);
    // The width is fixed but the height is left to the layout, so the picture grows with the
    // number of rows added.
    widget->setFixedWidth(width);
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(12);
    return widget;
}

// The cast is unchecked: the widget passed in must have a QVBoxLayout, as those built by page()
// do. Adding the child also makes the page its parent, so the page owns it.
void add(QWidget* page, QWidget* child)
{
    static_cast<QVBoxLayout*>(page->layout())->addWidget(child);
}

// Puts the children side by side and hands them to a new container, which becomes their parent.
// The container itself has no parent until the caller puts it in a layout, with add() or
// addWidget().
QWidget* row(std::initializer_list<QWidget*> children)
{
    auto* widget = new QWidget;
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (QWidget* child : children)
        layout->addWidget(child);
    // The stretch takes the spare width on the right, so the controls stay packed at the left
    // instead of being spread over the whole row.
    layout->addStretch(1);
    return widget;
}

// Builds the data of one cash movement, shared by cards(), list() and frame(). The entry flag
// picks the icon and both badge colours together: green for money received, orange for money paid
// out. The voided flag changes nothing but the colour of the amount, so a caller that wants the
// word "Annulé" shown has to write it in the title itself.
CardRow movement(bool entry, const QString& title, const QString& subtitle, const QString& amount, bool voided = false)
{
    CardRow card;
    card.icon = entry ? icons::callReceived : icons::callMade;
    card.badgeBackground = entry ? colors::tintGreen : colors::tintOrange;
    card.badgeForeground = entry ? colors::success : colors::secondary;
    card.title = title;
    card.subtitle = subtitle;
    card.trailing = amount;
    // A movement that is not voided gets a default QColor, which is invalid and so stands for no
    // colour chosen here.
    card.trailingColor = voided ? colors::muted : QColor();
    return card;
}

// The order is shared by the navigation rail and the bottom bar in frame(), so an index means the
// same section in both: 0 is the dashboard and 3 the journal. The short labels go to the bottom
// bar, where five entries share a narrow width; "Journal" is the same in both sets.
QList<NavigationEntry> sections(bool shortLabels)
{
    return {
        {icons::dashboard, shortLabels ? QStringLiteral("Accueil") : QStringLiteral("Vue du jour")},
        {icons::description, shortLabels ? QStringLiteral("Pièces") : QStringLiteral("Documents Sage")},
        {icons::addCircle, shortLabels ? QStringLiteral("Saisir") : QStringLiteral("Nouvelle saisie")},
        {icons::receiptLong, QStringLiteral("Journal")},
        {icons::print, shortLabels ? QStringLiteral("États") : QStringLiteral("États et clôture")},
    };
}

// Draws the button variants, the busy and disabled states and the icon buttons on one page, then
// saves that page twice: first as built, then with the keyboard focus on one button.
void buttons()
{
    QWidget* p = page(720);
    add(p,
        row({new Button(icons::callReceived, QStringLiteral("Nouveau versement")),
             new Button(icons::callMade, QStringLiteral("Nouvelle dépense"), Button::Variant::Outlined),
             new Button(icons::description, QStringLiteral("Rechercher une pièce"), Button::Variant::Outlined)}));
    auto* busy = new Button(icons::travelExplore, QStringLiteral("Détection…"), Button::Variant::Outlined);
    // Busy and disabled are set separately, so this button shows the two states combined, while
    // the next one is disabled without being busy.
    busy->setBusy(true);
    busy->setEnabled(false);
    auto* disabled = new Button(QStringLiteral("Connexion…"));
    disabled->setEnabled(false);
    add(p,
        row({new Button(QStringLiteral("Afficher la suite"), Button::Variant::Text),
             new Button(icons::personAdd, QStringLiteral("Ajouter"), Button::Variant::Tonal), busy, disabled}));
    auto* focused = new Button(icons::lock, QStringLiteral("Clôturer cette journée"));
    add(p,
        row({focused, new IconButton(icons::refresh, QStringLiteral("Actualiser")),
             new IconButton(icons::accountCircle, QStringLiteral("Compte")), new CircularProgress(20)}));
    auto* wide = new Button(QStringLiteral("Se connecter"));
    // The Expanding policy lets the button fill the column: 720 less two margins of 18 leaves 684
    // pixels. It is added straight to the page because the stretch in row() would compete for that
    // width.
    wide->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    add(p, wide);
    save(p, QStringLiteral("buttons"));
    // Tab is given as the reason so that the button sees a focus that came from the keyboard,
    // which a control may draw differently from one that came from a click. The event pass inside
    // save() then delivers the change.
    focused->setFocus(Qt::TabFocusReason);
    save(p, QStringLiteral("buttons-focus"));
}

// Gathers the small selection and status controls on one page, with on, off and disabled states
// next to each other so they can be compared in a single picture.
void chips()
{
    QWidget* p = page(720);
    auto* chosen = new ChoiceChip(QStringLiteral("Boutique Centre"), icons::travelExplore);
    // The order matters in Qt buttons: setChecked() has no effect on a button that is not
    // checkable yet.
    chosen->setCheckable(true);
    chosen->setChecked(true);
    auto* off = new ChoiceChip(QStringLiteral("http://192.168.1.20:8765"), icons::travelExplore);
    auto* disabled = new ChoiceChip(QStringLiteral("Dépôt"));
    disabled->setEnabled(false);
    add(p, row({chosen, off, disabled}));
    // The last chip passes no tone and so shows the default one. Warning appears twice, with a
    // short and a long label, to show how the chip's width follows its text.
    add(p,
        row({new StatusChip(QStringLiteral("Soldé"), StatusChip::Tone::Success),
             new StatusChip(QStringLiteral("Non soldé"), StatusChip::Tone::Warning),
             new StatusChip(QStringLiteral("Montant à vérifier"), StatusChip::Tone::Warning),
             new StatusChip(QStringLiteral("Annulé"), StatusChip::Tone::Error),
             new StatusChip(QStringLiteral("LAN"), StatusChip::Tone::Info),
             new StatusChip(QStringLiteral("Brouillon"))}));
    auto* on = new Switch(QStringLiteral("Actif"));
    on->setChecked(true);
    auto* offSwitch = new Switch(QStringLiteral("Modifier les versements"));
    auto* disabledSwitch = new Switch(QStringLiteral("Inactif"));
    // Checked and disabled at once, to show that the position can still be read when the switch
    // cannot be used.
    disabledSwitch->setChecked(true);
    disabledSwitch->setEnabled(false);
    auto* segmented = new SegmentedChoice;
    segmented->setSegments(
        {{QStringLiteral("Partiel"), QStringLiteral("partiel")}, {QStringLiteral("Complet"), QStringLiteral("solde")}});
    add(p, row({on, offSwitch, disabledSwitch, segmented}));
    // The first two badges use the same icon and colour pairs as movement(), so they match the
    // cards. The third also passes the two arguments that the others leave at their defaults.
    add(p,
        row({new Badge(icons::callReceived, colors::tintGreen, colors::success),
             new Badge(icons::callMade, colors::tintOrange, colors::secondary),
             new Badge(icons::pointOfSale, colors::primary, Qt::white, 64, Badge::Shape::Square)}));
    save(p, QStringLiteral("chips-switches"));
}

// Stacks the text fields in their different states, such as filled, empty, masked, in error and
// disabled, together with a drop-down. The page is saved once as built and once with the search
// field focused.
void fields()
{
    QWidget* p = page(460);
    auto* address = new TextField(QStringLiteral("Adresse du serveur"));
    address->setKeyboard(TextField::Keyboard::Address);
    address->setText(QStringLiteral("https://caisse.example.com"));
    add(p, address);
    // Gets no text, so that the empty state can be compared with the filled field above it.
    add(p, new TextField(QStringLiteral("Compte caisse")));
    auto* password = new TextField(QStringLiteral("Mot de passe"));
    password->setPasswordMode(true);
    password->setText(QStringLiteral("secret12"));
    add(p, password);
    auto* amount = new TextField(QStringLiteral("Montant"));
    amount->setSuffix(QStringLiteral("F"));
    // The text is the bare number with a decimal point; the currency letter is given apart as the
    // suffix and is not part of the text.
    amount->setText(QStringLiteral("12500.50"));
    add(p, amount);
    auto* search = new TextField(QStringLiteral("Rechercher un client"));
    search->addTrailingButton(icons::search, QStringLiteral("Rechercher"));
    add(p, search);
    auto* note = new TextField(QStringLiteral("Note"), 3);
    note->setText(QStringLiteral("Première ligne\nDeuxième ligne"));
    add(p, note);
    auto* type = new DropDown(QStringLiteral("Mode de paiement"));
    // Each choice pairs the label to read with a key. The two can differ in more than accents, as
    // "Mobile money" and "mobile_money" do.
    type->setChoices({{QStringLiteral("Espèces"), QStringLiteral("especes")},
                      {QStringLiteral("Mobile money"), QStringLiteral("mobile_money")}});
    add(p, type);
    auto* error = new TextField(QStringLiteral("Catégorie *"));
    error->setErrorState(true);
    add(p, error);
    auto* disabled = new TextField(QStringLiteral("Identifiant"));
    disabled->setText(QStringLiteral("caisse2"));
    disabled->setEnabled(false);
    add(p, disabled);
    save(p, QStringLiteral("fields"));
    search->setFocus(Qt::TabFocusReason);
    // save() runs the event queue once more after this, so whatever the focus change sets off has
    // two passes to finish before the picture is taken.
    QApplication::processEvents();
    save(p, QStringLiteral("fields-focus"));
}

// Shows the list card with different contents, then the general card in its plain and elevated
// styles and the notice for an empty list. Two cards get their data from movement(), while two
// others fill a CardRow by hand because they are not cash movements.
void cards()
{
    QWidget* p = page(640);
    add(p,
        new ListCard(movement(true, QStringLiteral("Versement N° 118"), QStringLiteral("Facture FA00045 • Espèces"),
                              QStringLiteral("+12 500,00 F"))));
    // A voided expense with a long subtitle: on a page 640 wide it shows how the text shares the
    // row with the amount, which is drawn in the muted colour.
    add(p,
        new ListCard(movement(false, QStringLiteral("Dépense N° 57 • Annulé"),
                              QStringLiteral("Carburant groupe électrogène du magasin principal • Mobile money"),
                              QStringLiteral("-3 000,00 F"), true)));
    CardRow kind;
    kind.icon = icons::addCard;
    kind.badgeBackground = colors::tintBlue;
    kind.badgeForeground = colors::primary;
    kind.title = QStringLiteral("Fond de caisse");
    kind.subtitle = QStringLiteral("Apport d’espèces dans la caisse");
    // This card carries a chevron and no trailing text, unlike the movements above.
    kind.chevron = true;
    add(p, new ListCard(kind));
    CardRow report;
    report.icon = icons::receiptLong;
    report.badgeBackground = colors::tintBlue;
    report.badgeForeground = colors::primary;
    report.title = QStringLiteral("Journal de caisse");
    report.subtitle = QStringLiteral("Tous les mouvements de la période");
    auto* reportCard = new ListCard(report);
    // The export buttons are real widgets, so they are added to the card once it exists; the
    // CardRow given to the constructor describes just the icon, the colours and the texts.
    reportCard->addTrailingWidget(new IconButton(icons::pictureAsPdf, QStringLiteral("Exporter en PDF")));
    reportCard->addTrailingWidget(new IconButton(icons::gridOn, QStringLiteral("Exporter en Excel")));
    add(p, reportCard);
    auto* plain = new Card;
    plain->setTitle(QStringLiteral("caisse2"));
    auto* title = new QLabel(QStringLiteral("caisse2"));
    title->setFont(bodyFont(15, QFont::DemiBold));
    plain->contentLayout()->addWidget(title);
    plain->contentLayout()->addWidget(row({new QLabel(QStringLiteral("Modifier les versements")), new Switch}));
    add(p, plain);
    auto* elevated = new Card;
    elevated->setCardStyle(Card::Style::Elevated);
    elevated->contentLayout()->addWidget(new QLabel(QStringLiteral("Carte en relief")));
    add(p, elevated);
    add(p, new EmptyInfo(QStringLiteral("Aucun mouvement pour cette journée. Saisissez un versement ou une dépense.")));
    save(p, QStringLiteral("cards"));
}

// Fills a model with 5000 rows and shows it in a single view, where the cards are described by
// item data rather than by one widget per row. The picture holds the top of the list, with the
// second row current and the view focused.
void list()
{
    auto* model = new QStandardItemModel;
    for (int i = 0; i < 5000; ++i) {
        // Rows 0, 3, 6 and so on take the expense icon and colours, the others those of a receipt.
        // Row 1, for example, reads "Versement N° 4999", "Client C1 • Espèces" and "+1 000,00 F".
        const CardRow row =
            movement(i % 3 != 0, QStringLiteral("Versement N° %1").arg(5000 - i),
                     QStringLiteral("Client C%1 • Espèces").arg(i), QStringLiteral("+%1 000,00 F").arg(i % 97));
        // The title goes in as the item's ordinary text, and the rest under the roles of
        // CardDelegate. trailingColor is not copied: no row here is voided, so it would be invalid
        // in all of them.
        auto* item = new QStandardItem(row.title);
        // Stored as a plain int, so code reading this role has to turn the number back into a
        // character.
        item->setData(int(row.icon.codePoint), CardDelegate::IconRole);
        item->setData(row.badgeBackground, CardDelegate::BadgeBackgroundRole);
        item->setData(row.badgeForeground, CardDelegate::BadgeForegroundRole);
        item->setData(row.subtitle, CardDelegate::SubtitleRole);
        item->setData(row.trailing, CardDelegate::TrailingRole);
        model->appendRow(item);
    }
    auto* view = new CardList;
    view->setModel(model);
    view->resize(600, 420);
    // Must come after setModel(), which drops the view's earlier current index, and needs an index
    // from that same model. Row 1 is used so that a normal row can be seen above the current one.
    view->setCurrentIndex(model->index(1, 0));
    // The view is not visible yet. Qt remembers the request and gives the focus once the window is
    // shown and active.
    view->setFocus(Qt::TabFocusReason);
    save(view, QStringLiteral("card-list"));
}

// Assembles a mock main window from the kit's parts: top bar, navigation, progress line, error
// banner, figures and movement cards. The width alone decides the shape: 1200 gives the extended
// rail, 900 the rail that is not extended, and 600 no rail but a bottom bar.
void frame(int width, const QString& name)
{
    auto* window = new QWidget;
    window->setAutoFillBackground(true);
    window->resize(width, 720);
    auto* column = new QVBoxLayout(window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // From 790 up the window has a rail at the side; at 789 and below it has the bottom bar
    // instead. The same flag picks the title and the snackbar offset, so these always agree.
    const bool wide = width >= 790;
    auto* top = new TopBar(wide ? QString::fromLatin1(kTitle) : QStringLiteral("Vue du jour"));
    top->addAction(new IconButton(icons::refresh, QStringLiteral("Actualiser")));
    top->addAction(new IconButton(icons::accountCircle, QStringLiteral("Compte")));
    column->addWidget(top);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    // The factor 1 gives this middle part all the height that the top bar and the bottom bar do
    // not need.
    column->addLayout(middle, 1);
    if (wide) {
        auto* rail = new NavigationRail;
        rail->setEntries(sections(false));
        rail->setExtended(width > 1100);
        rail->setCurrentIndex(0);
        middle->addWidget(rail);
    }
    auto* content = new QVBoxLayout;
    content->setSpacing(0);
    middle->addLayout(content, 1);
    // The progress line and the banner go in the outer column, which has no spacing, so they sit
    // directly under the top bar. The 18 pixel margins start with the body below them.
    content->addWidget(new LinearProgress);
    auto* banner = new ErrorBanner;
    banner->setMessage(QStringLiteral("Le serveur met trop de temps à répondre. Réessayez dans quelques secondes."));
    content->addWidget(banner);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(18, 18, 18, 18);
    body->setSpacing(12);
    content->addLayout(body, 1);
    auto* heading = new QLabel(QStringLiteral("Situation de caisse"));
    heading->setFont(condensedFont(28, QFont::Bold));
    auto* dayButton = new Button(icons::calendarToday, QStringLiteral("2025-03-14"), Button::Variant::Outlined);
    auto* headRow = new QHBoxLayout;
    // The heading takes the spare width, which pushes the day button to the right edge.
    headRow->addWidget(heading, 1);
    headRow->addWidget(dayButton);
    body->addLayout(headRow);
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    auto* cash = new FigureTile(icons::wallet, QStringLiteral("Espèces en caisse"), colors::tintBlue, colors::primary);
    cash->setFigure(QStringLiteral("1 234 567,00 F"));
    auto* rest = new FigureTile(icons::pendingActions, QStringLiteral("Reste des factures"), colors::tintOrange,
                                colors::secondary);
    rest->setFigure(QStringLiteral("89 000,00 F"));
    auto* paid = new FigureTile(icons::checklist, QStringLiteral("Factures soldées / non soldées"), colors::tintGreen,
                                colors::success);
    paid->setFigure(QStringLiteral("12 / 3"));
    tiles->addWidget(cash);
    tiles->addWidget(rest);
    tiles->addWidget(paid);
    body->addLayout(tiles);
    body->addWidget(
        new ListCard(movement(true, QStringLiteral("Versement N° 118"), QStringLiteral("Facture FA00045 • Espèces"),
                              QStringLiteral("+12 500,00 F"))));
    body->addWidget(new ListCard(movement(false, QStringLiteral("Dépense N° 57"),
                                          QStringLiteral("Carburant • Mobile money"), QStringLiteral("-3 000,00 F"))));
    // Collects the spare height under the last card, so the tiles and cards keep their own height
    // at the top.
    body->addStretch(1);
    // Added last, so that it lies under the middle part at the lower edge of the window.
    if (!wide) {
        auto* bar = new BottomNavigationBar;
        bar->setEntries(sections(true));
        bar->setCurrentIndex(3);
        column->addWidget(bar);
    }
    // The snackbar is a child of the window but is not in its layout, so it floats over the
    // content. The larger offset goes with the narrow window, whose lower edge is taken by the
    // navigation bar.
    auto* snackbar = new Snackbar(window);
    snackbar->setBottomOffset(wide ? 16 : 96);
    snackbar->showMessage(QStringLiteral("Opération terminée."));
    save(window, name);
}

// Saves a window with a dialog over it by grabbing both and painting the dialog's picture on the
// window's. It is painted from the point 0,0, so the two line up when the dialog covers the window
// from its top left corner.
void overlay(QWidget* window, Dialog* dialog, const QString& name)
{
    window->show();
    dialog->show();
    QApplication::processEvents();
    QPixmap shot = window->grab();
    QPainter painter(&shot);
    painter.drawPixmap(0, 0, dialog->grab());
    // The painter has to let go of the pixmap before it is written out, while the painter object
    // itself lives until the end of the function.
    painter.end();
    shot.save(g_folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    // dialogs() uses the same window for four dialogs in turn, so this one must be gone before the
    // next picture.
    dialog->hide();
}

// Builds four dialogs over one shared window of 900 by 720 and hands each to overlay(). They are
// made one after the other, so a dialog does not exist yet while an earlier one is being drawn.
void dialogs()
{
    auto* window = new QWidget;
    window->setAutoFillBackground(true);
    window->resize(900, 720);
    // Placed by hand with move(), since this window has no layout. It gives the dialogs some page
    // content to lie over.
    auto* label = new QLabel(QStringLiteral("Contenu de la page"), window);
    label->move(40, 40);

    auto* form = new Dialog(QStringLiteral("Versement"), window);
    // This form cannot be dismissed, so it is given a visible close button; the confirmation
    // dialog further down keeps the defaults for both.
    form->setDismissible(false);
    form->setCloseButtonVisible(true);
    form->setCardSize(560, 600);
    form->bodyLayout()->addWidget(new TextField(QStringLiteral("Rechercher un client")));
    auto* segmented = new SegmentedChoice;
    segmented->setSegments(
        {{QStringLiteral("Partiel"), QStringLiteral("partiel")}, {QStringLiteral("Complet"), QStringLiteral("solde")}});
    form->bodyLayout()->addWidget(segmented);
    auto* amount = new TextField(QStringLiteral("Montant"));
    amount->setSuffix(QStringLiteral("F"));
    form->bodyLayout()->addWidget(amount);
    auto* method = new DropDown(QStringLiteral("Mode de paiement"));
    method->setChoices({{QStringLiteral("Espèces"), QStringLiteral("especes")}});
    form->bodyLayout()->addWidget(method);
    form->bodyLayout()->addWidget(
        new Button(icons::calendarToday, QStringLiteral("Date : 2025-03-14"), Button::Variant::Outlined), 0,
        Qt::AlignLeft);
    // The labels are plain char strings with accented letters, each taking two bytes in UTF-8, so
    // they must be read with fromUtf8() and not as Latin-1.
    for (const char* name : {"Libellé / motif", "Référence du justificatif"})
        form->bodyLayout()->addWidget(new TextField(QString::fromUtf8(name)));
    form->bodyLayout()->addWidget(new TextField(QStringLiteral("Note"), 3));
    form->addButton(QStringLiteral("Retour"));
    form->addButton(QStringLiteral("Enregistrer"), Button::Variant::Filled);
    overlay(window, form, QStringLiteral("dialog-form"));

    // The dates are written out, here and for the range below, so these arguments do not change
    // with the day the program is run.
    auto* day = new DatePickerDialog(QDate(2025, 3, 14), window, QDate(2025, 3, 20));
    overlay(window, day, QStringLiteral("date-picker"));

    auto* range = new DateRangePickerDialog(QDate(2025, 3, 3), QDate(2025, 3, 12), window, QDate(2025, 3, 20));
    overlay(window, range, QStringLiteral("date-range-picker"));

    auto* confirm = new Dialog(QStringLiteral("Annuler le mouvement"), window);
    auto* text = new QLabel(QStringLiteral("Le versement N° 118 sera annulé. Cette opération est tracée."));
    // Lets the sentence break over several lines instead of asking for the width of the whole
    // text.
    text->setWordWrap(true);
    confirm->bodyLayout()->addWidget(text);
    confirm->addButton(QStringLiteral("Retour"));
    confirm->addButton(QStringLiteral("Confirmer"), Button::Variant::Filled);
    overlay(window, confirm, QStringLiteral("dialog-confirm"));
}

}  // namespace

// Prepares the theme and the folder, then calls the drawing functions one by one and ends. They do
// not depend on each other, so one can be left out or moved without affecting the rest.
int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // Comes before the first widget is built, so that they are all created under the theme.
    applyTheme(application);
    // QApplication has already removed the options it knows, such as -platform, from argc and
    // argv, so the first one left is the folder.
    g_folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/ui-gallery");
    // Creates missing parent folders too, and does nothing if the folder is already there. It must
    // run before the first save.
    QDir().mkpath(g_folder);
    buttons();
    chips();
    fields();
    cards();
    list();
    frame(1200, QStringLiteral("frame-wide"));
    frame(900, QStringLiteral("frame-rail-icons"));
    frame(600, QStringLiteral("frame-narrow"));
    dialogs();
    return 0;
}
