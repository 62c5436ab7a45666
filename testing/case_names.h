#pragma once

// A parameterised case's name, for the test's name, from what the row is: its parts streamed into
// a text whose words (runs of letters and digits) are run together, each begun in a capital, as
// GoogleTest allows only letters, digits and _ in a name. Two numbers stay apart by a _:
// caseName("seven, five a row") is SevenFiveARow, caseName("iPhone6,2 ", 320, "x", 568) is
// IPhone6_2_320x568.

#include <cctype>
#include <sstream>
#include <string>

template <typename... Parts> std::string caseName(const Parts&... parts) {
    std::ostringstream text;
    (text << ... << parts);
    std::string name;
    bool inWord = false;
    for (char c : text.str()) {
        bool letterOrDigit = std::isalnum(static_cast<unsigned char>(c));
        if (letterOrDigit && !inWord && !name.empty() &&
            std::isdigit(static_cast<unsigned char>(name.back())) &&
            std::isdigit(static_cast<unsigned char>(c)))
            name += '_';
        if (letterOrDigit)
            name += inWord ? c : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        inWord = letterOrDigit;
    }
    return name;
}
