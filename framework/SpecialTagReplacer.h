#pragma once
#include <string>
#include <utility>

// A placeholder inside a localized text and what replaces it ("#coin" -> "50").
struct SpecialTagReplacer {
    SpecialTagReplacer(std::string tag, std::string value)
        : specialTag(std::move(tag)), replaceValue(std::move(value)) {}

    std::string specialTag;
    std::string replaceValue;
};
