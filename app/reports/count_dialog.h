#pragma once

#include "common/drawer_count.h"
#include "reports/report_actions.h"
#include "ui/dialog.h"

#include <QList>

class QGridLayout;
class QIntValidator;
class QLabel;
class QLineEdit;

namespace ledravine {

class PreferencesStore;

namespace ui {
class TextField;
}

// "Billetage": one row per value of the drawer, largest first, with its count
// (Up and Down add or take one) and its total; under them the total counted
// and its difference with the expected balance, both following each key.
// "Utiliser ce total" accepts the dialog, "Retour" rejects it;
// "Modifier les valeurs…" edits the shop's values. The counts are those of
// `count`, which the dialog changes as they are typed.
class CountDialog final : public ui::Dialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CountDialog)

public:
    CountDialog(DrawerCount& count, qint64 expectedCents, PreferencesStore& preferences, QWidget* parent);
    ~CountDialog() override;

    QLineEdit* countField(qsizetype row) const { return m_fields.value(row); }
    QLabel* rowTotal(qsizetype row) const { return m_rowTotals.value(row); }
    QLabel* totalLine() const { return m_total; }
    QLabel* differenceLine() const { return m_difference; }
    ui::Button* useButton() const { return m_use; }
    ui::Button* editButton() const { return m_edit; }

    // Opens the values editor over the dialog; the rows follow what it saves.
    void editValues();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildRows();
    void showTotals();

    DrawerCount& m_count;
    qint64 m_expected;
    PreferencesStore& m_preferences;
    QWidget* m_rows;
    QGridLayout* m_grid;
    QIntValidator* m_validator;
    QList<QLineEdit*> m_fields;
    QList<QLabel*> m_rowTotals;
    QLabel* m_total;
    QLabel* m_difference;
    ui::Button* m_edit;
    ui::Button* m_use;
};

// "Valeurs du billetage": the notes and the coins as two lines of values.
// "Enregistrer" checks them and stores them in the preferences; a refused
// list says why under the fields and saves nothing.
class DenominationsDialog final : public ui::Dialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DenominationsDialog)

public:
    DenominationsDialog(const QList<Denomination>& current, PreferencesStore& preferences, QWidget* parent);
    ~DenominationsDialog() override;

    ui::TextField* notesField() const { return m_notes; }
    ui::TextField* coinsField() const { return m_coins; }
    QLabel* problemLine() const { return m_problem; }
    ui::Button* saveButton() const { return m_save; }
    // The list saved; empty until "Enregistrer" succeeded.
    const QList<Denomination>& saved() const { return m_saved; }

private:
    void save();

    PreferencesStore& m_preferences;
    ui::TextField* m_notes;
    ui::TextField* m_coins;
    QLabel* m_problem;
    ui::Button* m_save;
    QList<Denomination> m_saved;
};

// The count of the drawer drawn over `host`'s window, on the values kept in
// `preferences`; `preferences` must outlive it.
DrawerCounter drawerCounterOver(QWidget* host, PreferencesStore& preferences);

}  // namespace ledravine
