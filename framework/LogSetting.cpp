/*
 * Builds the export file's path and, in HandleOnEnable, replaces an unusable configured name with
 * log.txt. FullExportFileSavePath checks nothing itself.
 */
#include "framework/LogSetting.h"

#include <filesystem>

#include "engine/Engine.h"

std::string LogSetting::FullExportFileSavePath(const std::string& dataFolder) const {
    return dataFolder + "/" + ExportFileSavePath;
}

void LogSetting::HandleOnEnable() {
    const std::filesystem::path p(ExportFileSavePath);
    bool inside = !ExportFileSavePath.empty() && p.is_relative() && p.has_filename();
    // Parts are compared as text, so "a/../b.txt" is refused too, although it resolves inside the
    // folder.
    for (const auto& part : p) inside = inside && part != "..";
    if (inside) return;
    engine::Engine::Get().log().Write(
        engine::LogType::Error, "LogSetting.json: ExportFileSavePath: '" + ExportFileSavePath +
                                    "' is not a file name inside the data folder; using log.txt");
    ExportFileSavePath = "log.txt";
}
