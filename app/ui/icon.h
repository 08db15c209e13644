#pragma once

// Gui-free: state code names icons (a movement kind's icon) without
// linking the widgets.

namespace ledravine::ui {

// One glyph of the bundled "Material Icons" font (Apache-2.0, see
// assets/icons/LICENSE.txt). A null icon draws nothing.
struct Icon
{
    char16_t codePoint = 0;

    constexpr bool isNull() const { return codePoint == 0; }
    friend constexpr bool operator==(Icon, Icon) = default;
};

// The glyphs the screens use, named after the font's own names.
namespace icons {
inline constexpr Icon none{};
inline constexpr Icon pointOfSale{0xf17e};
inline constexpr Icon dashboard{0xe871};
inline constexpr Icon description{0xe873};
inline constexpr Icon addCircle{0xe148};  // add_circle_outline
inline constexpr Icon receiptLong{0xef6e};
inline constexpr Icon print{0xe8ad};
inline constexpr Icon refresh{0xe5d5};
inline constexpr Icon accountCircle{0xe853};
inline constexpr Icon travelExplore{0xe2db};  // network search
inline constexpr Icon wallet{0xe850};  // account_balance_wallet
inline constexpr Icon pendingActions{0xf1bb};
inline constexpr Icon checklist{0xe6b1};
inline constexpr Icon callReceived{0xe0b5};  // arrow pointing down-left: money in
inline constexpr Icon callMade{0xe0b2};  // arrow pointing up-right: money out
inline constexpr Icon addCard{0xeb86};
inline constexpr Icon outbound{0xe1ca};
inline constexpr Icon logout{0xe9ba};
inline constexpr Icon chevronLeft{0xe5cb};
inline constexpr Icon chevronRight{0xe5cc};
inline constexpr Icon close{0xe5cd};
inline constexpr Icon calendarToday{0xe935};
inline constexpr Icon dateRange{0xe916};
inline constexpr Icon search{0xe8b6};
inline constexpr Icon pictureAsPdf{0xe415};
inline constexpr Icon gridOn{0xe3ec};
inline constexpr Icon lock{0xe897};
inline constexpr Icon key{0xe73c};
inline constexpr Icon personAdd{0xe7fe};
inline constexpr Icon manageAccounts{0xf02e};
inline constexpr Icon check{0xe5ca};
inline constexpr Icon errorOutline{0xe001};
inline constexpr Icon arrowDropDown{0xe5c5};
inline constexpr Icon info{0xe88e};
inline constexpr Icon edit{0xe3c9};
}  // namespace icons

}  // namespace ledravine::ui
