// String tables: the input is read as the table of a language and its texts are
// taken in, as a language switch does; each is then looked up and formatted.
#include "FuzzSupport.h"
#include "engine/Engine.h"
#include "framework/LocalizationManager.h"

#include <pugixml.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& eng = fuzz::QuietEngine();
    eng.resources().SetOverride("strings-de", fuzz::Text(data, size));
    StringTableFile table = LocalizationManager::ReadFormXML("de");
    LocalizationModel model;
    model.LoadAllText(table.Root(), table.fileName);
    // Every text is formatted on lookup, with or without arguments.
    int looked = 0;
    for (pugi::xml_node entry : table.Root().children()) {
        if (++looked > 64) break;
        const std::string tag = entry.attribute("name").value();
        model.GetTextByTag(tag);
        model.GetTextByTag(tag, {FormatArg(7), FormatArg(std::string("x")), FormatArg(2.5)});
    }
    fuzz::ResetBetweenInputs();
    return 0;
}
