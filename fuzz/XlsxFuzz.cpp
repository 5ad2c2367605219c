// The spreadsheet reader: the input is an .xlsx file, read as the string import reads
// it. It is written to a file because the reader opens the archive by path.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "FuzzSupport.h"
#include "tools/leveltool/NPOIExcelReader.h"

namespace {
std::filesystem::path& Folder() {
    static std::filesystem::path folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "lineholds-fuzz-xlsx.XXXXXX");
        if (!mkdtemp(pattern.data())) std::abort();
        return std::filesystem::path(pattern);
    }();
    return folder;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = Folder() / "input.xlsx";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::vector<NPOIExcelReader::Row> rows;
    std::string error;
    if (!NPOIExcelReader::ReadFirstSheet(file.string(), rows, error) && error.empty())
        std::abort();  // a refused sheet always says why
    NPOIExcelReader::ParseDic(file.string(), 2);
    std::vector<std::string> written;
    if (ImportStringSheet(file.string(), (Folder() / "out").string(), error, &written)) {
        for (const std::string& w : written) std::filesystem::remove(w);
    }
    return 0;
}
