// Outside text quoted in a one-line message.
#pragma once

#include <string>

// The text with bytes outside printable ASCII shown as '?'.
inline std::string printable(const std::string& text)
{
    std::string out = text;
    for (char& ch : out)
        if (ch < ' ' || ch > '~') ch = '?';
    return out;
}
