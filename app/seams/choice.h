#pragma once

#include <QString>

namespace ledravine {

// One choice of a drop-down: the text shown and the value it stands for.
struct Choice
{
    QString text;
    QString value;
};

}  // namespace ledravine
