#pragma once
#include <string>
#include <utility>

// A placeholder inside a localized text and what replaces it ("#coin" -> "50").
struct SpecialTagReplacer {
    SpecialTagReplacer(std::string specialTag, std::string replaceValue)
        : specialTag(std::move(specialTag)), replaceValue(std::move(replaceValue)) {}

    std::string specialTag;
    std::string replaceValue;
};
