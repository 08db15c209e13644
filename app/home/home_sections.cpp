/*
 * Maps between navigation indexes, sections and their titles. The order of the enumerators ties it
 * together: the switch, the cast, the title table and the section list all follow it, so a section
 * that is added or moved has to change in each of them.
 */
#include "home/home_sections.h"

#include <array>

namespace ledravine {

HomeSection sectionAt(int index)
{
    switch (index) {
    case 0:
        return HomeSection::Day;
    case 1:
        return HomeSection::Documents;
    case 2:
        return HomeSection::NewEntry;
    case 3:
        return HomeSection::Journal;
    default:
        return HomeSection::Reports;
    }
}

int indexOf(HomeSection section)
{
    // The inverse of sectionAt() for 0 to 4 only: index 9 becomes Reports, which comes back as 4.
    return static_cast<int>(section);
}

const SectionTitles& titlesOf(HomeSection section)
{
    // Indexed by the enumerator's value, so the rows must keep the order of HomeSection. Being
    // static, the table outlives the references handed out.
    static const std::array<SectionTitles, 5> titles{{
        {QStringLiteral("Vue du jour"), QStringLiteral("Accueil"), ui::icons::dashboard},
        {QStringLiteral("Documents Sage"), QStringLiteral("Pièces"), ui::icons::description},
        {QStringLiteral("Nouvelle saisie"), QStringLiteral("Saisir"), ui::icons::addCircle},
        {QStringLiteral("Journal"), QStringLiteral("Journal"), ui::icons::receiptLong},
        {QStringLiteral("États et clôture"), QStringLiteral("États"), ui::icons::print},
    }};
    return titles[std::size_t(indexOf(section))];
}

const QList<HomeSection>& homeSections()
{
    static const QList<HomeSection> sections{HomeSection::Day, HomeSection::Documents, HomeSection::NewEntry,
                                             HomeSection::Journal, HomeSection::Reports};
    return sections;
}

}  // namespace ledravine
