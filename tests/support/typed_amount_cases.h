#pragma once

// Amounts as a cashier may type them, with the cents they stand for or none
// when they must not read. The client's live difference and the cash server
// read the same text: both readers are tested against this one list, so that
// the client never shows a difference for a count the server refuses, nor
// hides one for a count it accepts. UTF-8 texts.

#include <cstdint>
#include <optional>
#include <string_view>

namespace ledravine::testsupport {

struct TypedAmountCase
{
    const char* name;
    std::string_view text;
    std::optional<std::int64_t> cents;
};

inline constexpr TypedAmountCase typedAmountCases[] = {
    {"prefill form", "12345.50", 1234550},
    {"French form", "12 345,50", 1234550},
    {"no decimals", "13000", 1300000},
    {"one decimal", "12350,5", 1235050},
    {"negative with one decimal", "-12,5", -1250},
    {"zero", "0", 0},
    {"space grouping", "316 071,50", 31607150},
    {"no-break space grouping", "316\u00a0071,50", 31607150},
    {"narrow no-break space grouping", "316\u202f071,50", 31607150},
    {"thin space grouping", "316\u2009071,50", 31607150},
    {"several groups, blanks mixed", "1 234\u00a0567\u2009890", 123456789000},
    {"blanks around", " \t250,00\r\n", 25000},
    {"no-break spaces around", "\u00a0250\u00a0", 25000},
    {"twelve digits", "999999999999", 99999999999900},
    {"twelve digits grouped", "999 999 999 999,99", 99999999999999},
    {"thirteen digits", "1000000000000", std::nullopt},
    {"thirteen digits grouped", "1 000 000 000 000", std::nullopt},
    {"leading plus", "+316071.50", std::nullopt},
    {"blank after the minus", "- 12", std::nullopt},
    {"two minus signs", "--12", std::nullopt},
    {"trailing minus", "12-", std::nullopt},
    {"digits apart", "1 2 3", std::nullopt},
    {"group of two", "12 34", std::nullopt},
    {"first group of four", "1234 567", std::nullopt},
    {"two blanks between groups", "1  234", std::nullopt},
    {"tab between groups", "1\t234", std::nullopt},
    {"em space between groups", "1\u2003234", std::nullopt},
    {"figure space around", "\u2007250", std::nullopt},
    {"blank before the decimals", "1 234 ,50", std::nullopt},
    {"three decimals", "12,345", std::nullopt},
    {"comma grouping", "12,345,678", std::nullopt},
    {"point grouping and decimal comma", "1.234,50", std::nullopt},
    {"no units before the point", ".5", std::nullopt},
    {"no decimals after the point", "12.", std::nullopt},
    {"no decimals after the comma", "12,", std::nullopt},
    {"letters", "12a", std::nullopt},
    {"Arabic-Indic digits", "\u0661\u0662", std::nullopt},
    {"full-width digits", "\uff11\uff12", std::nullopt},
    {"minus alone", "-", std::nullopt},
    {"blanks only", "  ", std::nullopt},
    {"empty", "", std::nullopt},
};

}  // namespace ledravine::testsupport
