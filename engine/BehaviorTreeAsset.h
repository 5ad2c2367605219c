#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/BehaviorTask.h"
#include "engine/SharedVariables.h"

namespace engine {

class BehaviorTree;
class LogSink;

// The fields of one task node, handed to the task's OnLoad. A field may hold a
// literal or {"var": "Name"}, which links the task to the tree's shared variable of
// that name. A missing field leaves the task's default. The first fault is logged
// with the file and the node, and the tree is not built.
class TaskParams {
public:
    TaskParams(const nlohmann::json& node, SharedVariables& vars, const std::string& file,
               std::string where, LogSink& log);

    // A literal or a link to a variable of the same type. Object references cannot be
    // written in an asset, so those fields take null, [] or a link.
    void Bind(const char* key, SharedValue<float>& out);
    void Bind(const char* key, SharedValue<int>& out);
    void Bind(const char* key, SharedValue<bool>& out);
    void Bind(const char* key, SharedValue<std::string>& out);
    void Bind(const char* key, SharedValue<Weak<GameObject>>& out);
    void Bind(const char* key, SharedValue<ObjectList>& out);

    // Literals only.
    void Read(const char* key, float& out);
    void Read(const char* key, int& out);
    void Read(const char* key, bool& out);
    void Read(const char* key, std::string& out);

    bool Has(const char* key) const;
    // Reports a fault in this node's data; only the first one is logged.
    void Fail(const std::string& problem);
    bool Failed() const { return _failed; }
    // The fields no one asked for, besides "type", "name" and "children".
    std::vector<std::string> UnreadKeys() const;
    const std::string& Where() const { return _where; }

private:
    template <class T>
    void BindValue(const char* key, SharedValue<T>& out);
    template <class T>
    void ReadValue(const char* key, T& out);
    const nlohmann::json* Field(const char* key);

    const nlohmann::json& _node;
    SharedVariables& _vars;
    const std::string& _file;
    std::string _where;
    LogSink& _log;
    std::vector<std::string> _read;
    bool _failed = false;
};

// Builds a tree from its asset:
//   {"tickInterval": 0.5, "restartWhenComplete": false,
//    "variables": [{"name": "WaitTime", "type": "float", "value": 1.0}],
//    "root": {"type": "Repeater", "children": [{"type": "Wait", "seconds": {"var": "WaitTime"}}]}}
// Variable types: float, int, bool, string, object (starts as null), objectList (starts empty).
class BehaviorTreeAsset {
public:
    struct Built {
        std::unique_ptr<Task> root;
        float tickInterval = 0;
        std::optional<bool> restartWhenComplete;
    };

    // Declares the asset's variables into `vars` and creates its tasks for `tree`.
    // On a fault, logs one line naming the file and the node and returns nothing;
    // `vars` may then hold part of the declarations.
    static std::optional<Built> Build(const nlohmann::json& doc, const std::string& file,
                                      BehaviorTree& tree, SharedVariables& vars, LogSink& log);

private:
    class Builder;
    static void Adopt(Task& task, BehaviorTree& tree, std::string type, std::string name);
};

}  // namespace engine
