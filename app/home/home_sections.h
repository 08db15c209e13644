#pragma once

#include "ui/icon.h"

#include <QList>
#include <QString>

namespace ledravine {

// The five sections of the home screen, in the order of the navigation.
enum class HomeSection {
    Day,
    Documents,
    NewEntry,
    Journal,
    Reports,
};

// The section of a navigation index: 0 to 3 in order, and any other value
// the reports, as for every section index the screen is given. The drawing
// and the loading both go through it, so they never disagree.
HomeSection sectionAt(int index);

// The navigation index of `section`.
int indexOf(HomeSection section);

// What the navigation and the narrow top bar show of a section.
struct SectionTitles
{
    QString title;
    QString shortLabel;
    ui::Icon icon;
};

// Titles of `section`.
const SectionTitles& titlesOf(HomeSection section);

// The five sections in navigation order.
const QList<HomeSection>& homeSections();

}  // namespace ledravine
