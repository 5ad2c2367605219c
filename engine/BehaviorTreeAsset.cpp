/*
 * Turns a parsed JSON asset into a task tree plus its settings and shared variables. Build checks
 * the top-level fields, declares the variables, then creates the nodes depth first from "root".
 * Each node gets a short-lived TaskParams, through which the task's OnLoad pulls its fields as
 * literals or variable links, and which remembers the keys that were asked for. The first fault is
 * logged where it is found and then travels up as false, null or nullopt, so callers do not log it
 * again. Fields nobody asked for only cause warnings.
 */
#include "engine/BehaviorTreeAsset.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/BehaviorTaskRegistry.h"
#include "engine/LogSink.h"

namespace engine {

using nlohmann::json;

namespace {

// Bounds the recursion of BuildNode. The root has depth 0, so 65 levels are accepted and a node at
// depth 65 fails the build.
constexpr int kMaxDepth = 64;

// Wording for error messages; it must agree with what FromJson accepts for the same type.
template <class T>
const char* Expected() {
    if constexpr (std::is_same_v<T, float>) return "a number";
    if constexpr (std::is_same_v<T, int>) return "a whole number";
    if constexpr (std::is_same_v<T, bool>) return "true or false";
    if constexpr (std::is_same_v<T, std::string>) return "a string";
    if constexpr (std::is_same_v<T, Weak<GameObject>>) return "null";
    if constexpr (std::is_same_v<T, ObjectList>) return "an empty list";
}

// Builds a throwaway variant holding T just to learn its index. This relies on SharedVariableType
// listing its values in the same order as the variant's alternatives.
template <class T>
const char* TypeNameOf() {
    return SharedVariableTypeName(
        static_cast<SharedVariableType>(SharedVariableValue(std::in_place_type<T>).index()));
}

// Strict conversion without coercion between kinds, except that a whole number also passes as a
// float. On false, out is left as it was.
template <class T>
bool FromJson(const json& j, T& out) {
    if constexpr (std::is_same_v<T, float>) {
        if (!j.is_number()) return false;
        const double d = j.get<double>();
        // Checked while still a double, because narrowing a value outside float's range is
        // undefined.
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
        out = static_cast<float>(d);
    } else if constexpr (std::is_same_v<T, int>) {
        // A number written as 3.0 is refused too, since the parser stores it as floating point.
        if (!j.is_number_integer()) return false;
        // Read wider than int so that the range check sees the real value: 3000000000 is refused
        // here instead of wrapping to a negative number.
        const auto v = j.get<long long>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return false;
        out = static_cast<int>(v);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) return false;
        out = j.get<bool>();
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) return false;
        out = j.get<std::string>();
    } else if constexpr (std::is_same_v<T, Weak<GameObject>>) {
        if (!j.is_null()) return false;
        out = {};
    } else {
        // Objects cannot be named in an asset, so only [] fits a list.
        if (!j.is_array() || !j.empty()) return false;
        out.clear();
    }
    return true;
}

// The initial value of a declared variable, or nothing when it does not fit the type.
std::optional<SharedVariableValue> ParseInitial(const json* j, SharedVariableType type) {
    std::optional<SharedVariableValue> result;
    // The tag carries a type chosen at run time into the templated FromJson; each case below
    // instantiates it for one type.
    auto parse = [&](auto tag) {
        using T = typename decltype(tag)::type;
        T value{};
        // No "value" field at all gives the type's default, such as 0 or false. A "value" that is
        // present but null must still fit, so it is refused for a float and accepted for an
        // object.
        if (!j || FromJson(*j, value)) result = SharedVariableValue(std::move(value));
    };
    switch (type) {
        case SharedVariableType::Float:
            parse(std::type_identity<float>{});
            break;
        case SharedVariableType::Int:
            parse(std::type_identity<int>{});
            break;
        case SharedVariableType::Bool:
            parse(std::type_identity<bool>{});
            break;
        case SharedVariableType::String:
            parse(std::type_identity<std::string>{});
            break;
        case SharedVariableType::Object:
            parse(std::type_identity<Weak<GameObject>>{});
            break;
        case SharedVariableType::ObjectList:
            parse(std::type_identity<ObjectList>{});
            break;
    }
    return result;
}

// Bridges the run-time type to the Expected template; keep its cases in step with ParseInitial.
const char* ExpectedFor(SharedVariableType type) {
    switch (type) {
        case SharedVariableType::Float:
            return Expected<float>();
        case SharedVariableType::Int:
            return Expected<int>();
        case SharedVariableType::Bool:
            return Expected<bool>();
        case SharedVariableType::String:
            return Expected<std::string>();
        case SharedVariableType::Object:
            return Expected<Weak<GameObject>>();
        case SharedVariableType::ObjectList:
            return Expected<ObjectList>();
    }
    return "?";
}

std::string QuotedKey(const std::string& s) {
    return "\"" + s + "\"";
}

}  // namespace

// Node, variables, file name and log are held by reference, so this object must not outlive the
// call that builds the node. Only the location text is its own copy.
TaskParams::TaskParams(const json& node, SharedVariables& vars, const std::string& file,
                       std::string where, LogSink& log)
    : _node(node), _vars(vars), _file(file), _where(std::move(where)), _log(log) {}

// Does not mark the key as read. A task that tests a key but never binds or reads it still gets
// the unknown-field warning.
bool TaskParams::Has(const char* key) const {
    return _node.is_object() && _node.contains(key);
}

const json* TaskParams::Field(const char* key) {
    if (!_node.is_object()) return nullptr;
    auto it = _node.find(key);
    if (it == _node.end()) return nullptr;
    // Recorded even if the value later proves unusable, since the key itself is known to the task.
    _read.emplace_back(key);
    return &*it;
}

// Latches the failure so that a task may go on reading its other fields after a fault without
// adding more lines to the log.
void TaskParams::Fail(const std::string& problem) {
    if (_failed) return;
    _failed = true;
    _log.Write(LogType::Error, _file + ": " + _where + ": " + problem);
}

// Compares the node's keys with those Field recorded, so it is only meaningful after OnLoad. A
// Repeater with "cuont" repeats forever, and this list is what gets the misspelling into the log.
std::vector<std::string> TaskParams::UnreadKeys() const {
    std::vector<std::string> out;
    if (!_node.is_object()) return out;
    for (auto it = _node.begin(); it != _node.end(); ++it) {
        const std::string& k = it.key();
        if (k == "type" || k == "name" || k == "children") continue;
        bool read = false;
        for (auto& r : _read) read = read || r == k;
        if (!read) out.push_back(k);
    }
    return out;
}

// Three outcomes: a missing key keeps the default already in out, an object must be a link, and
// anything else must be a literal of type T.
template <class T>
void TaskParams::BindValue(const char* key, SharedValue<T>& out) {
    const json* f = Field(key);
    if (!f) return;
    const std::string k = QuotedKey(key);
    // No supported type has an object as its literal, so an object can only mean a link. It must
    // hold "var" and nothing else: {"var": "WaitTime", "value": 1} is refused.
    if (f->is_object()) {
        auto var = f->find("var");
        if (f->size() != 1 || var == f->end() || !var->is_string()) {
            Fail(k + ": expected " + Expected<T>() + " or {\"var\": name}");
            return;
        }
        const std::string name = var->get<std::string>();
        if (out.Link(_vars, name)) return;
        // Link has refused; looking the name up again tells a variable of another type from one
        // that was not declared.
        if (const SharedVariable* v = _vars.Find(name)) {
            Fail(k + ": variable " + QuotedKey(name) + " is " + SharedVariableTypeName(v->Type()) +
                 ", expected " + TypeNameOf<T>());
        } else {
            Fail(k + ": no variable " + QuotedKey(name) + " is declared");
        }
        return;
    }
    T value{};
    if (!FromJson(*f, value)) {
        Fail(k + ": expected " + Expected<T>() + " or {\"var\": name}");
        return;
    }
    out.SetLiteral(std::move(value));
}

// Like BindValue but without links: {"var": ...} is reported as a value of the wrong kind.
template <class T>
void TaskParams::ReadValue(const char* key, T& out) {
    const json* f = Field(key);
    if (!f) return;
    T value{};
    if (!FromJson(*f, value)) {
        Fail(QuotedKey(key) + ": expected " + Expected<T>());
        return;
    }
    out = std::move(value);
}

// The templates are defined only in this file, so these overloads are what tasks elsewhere can
// call. A new field type needs its own overload here as well as a branch in Expected and FromJson.
void TaskParams::Bind(const char* key, SharedValue<float>& out) {
    BindValue(key, out);
}
void TaskParams::Bind(const char* key, SharedValue<int>& out) {
    BindValue(key, out);
}
void TaskParams::Bind(const char* key, SharedValue<bool>& out) {
    BindValue(key, out);
}
void TaskParams::Bind(const char* key, SharedValue<std::string>& out) {
    BindValue(key, out);
}
void TaskParams::Bind(const char* key, SharedValue<Weak<GameObject>>& out) {
    BindValue(key, out);
}
void TaskParams::Bind(const char* key, SharedValue<ObjectList>& out) {
    BindValue(key, out);
}
void TaskParams::Read(const char* key, float& out) {
    ReadValue(key, out);
}
void TaskParams::Read(const char* key, int& out) {
    ReadValue(key, out);
}
void TaskParams::Read(const char* key, bool& out) {
    ReadValue(key, out);
}
void TaskParams::Read(const char* key, std::string& out) {
    ReadValue(key, out);
}

// The task gets a plain pointer back to the tree and does not own it; the tree owns its tasks
// through the root.
void BehaviorTreeAsset::Adopt(Task& task, BehaviorTree& tree, std::string type, std::string name) {
    task._tree = &tree;
    task._type = std::move(type);
    task._name = std::move(name);
}

// One pass over an asset; stops at the first fault.
class BehaviorTreeAsset::Builder {
public:
    Builder(const std::string& file, BehaviorTree& tree, SharedVariables& vars, LogSink& log)
        : _file(file), _tree(tree), _vars(vars), _log(log) {}

    // Returns false so that a caller can log and leave in one statement. Unlike TaskParams::Fail
    // it does not latch, so callers must stop after it.
    bool Fail(const std::string& where, const std::string& problem) {
        _log.Write(LogType::Error, _file + ": " + where + ": " + problem);
        return false;
    }
    void Warn(const std::string& where, const std::string& problem) {
        _log.Write(LogType::Warning, _file + ": " + where + ": " + problem);
    }

    // Declares entries in list order and stops at the first bad one. Those before it stay in the
    // variable set, which the caller has to clear.
    bool DeclareVariables(const json& list) {
        if (!list.is_array()) return Fail("variables", "expected a list of variables");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const json& v = list[i];
            const std::string where = "variables[" + std::to_string(i) + "]";
            if (!v.is_object()) return Fail(where, "expected {\"name\", \"type\", \"value\"}");
            auto name = v.find("name");
            if (name == v.end() || !name->is_string() || name->get<std::string>().empty())
                return Fail(where, "\"name\" must be a non-empty string");
            const std::string varName = name->get<std::string>();
            // Once the name is known, messages carry both index and name, as in: variables[2]
            // "WaitTime".
            const std::string at = where + " " + QuotedKey(varName);
            auto typeField = v.find("type");
            std::optional<SharedVariableType> type;
            if (typeField != v.end() && typeField->is_string())
                type = ParseSharedVariableType(typeField->get<std::string>());
            if (!type)
                return Fail(at,
                            "\"type\" must be one of float, int, bool, string, object, objectList");
            auto value = v.find("value");
            auto initial = ParseInitial(value == v.end() ? nullptr : &*value, *type);
            if (!initial) return Fail(at, std::string("\"value\": expected ") + ExpectedFor(*type));
            // Declare refuses a name that is already taken, so a repeated name fails the asset
            // instead of replacing the first value.
            if (!_vars.Declare(varName, std::move(*initial))) return Fail(at, "declared twice");
        }
        return true;
    }

    // Builds a node and everything below it, or returns null after the fault has been logged. A
    // partly built subtree is freed by its unique_ptr on the way out. The path grows with each
    // level, for example root.children[1].children[0].
    std::unique_ptr<Task> BuildNode(const json& node, const std::string& path, int depth) {
        if (depth > kMaxDepth) return Null(Fail(path, "tasks nested too deep"));
        if (!node.is_object()) return Null(Fail(path, "expected a task object"));
        auto typeField = node.find("type");
        if (typeField == node.end() || !typeField->is_string())
            return Null(Fail(path, "\"type\" must name a task type"));
        const std::string type = typeField->get<std::string>();
        std::string name;
        if (auto n = node.find("name"); n != node.end()) {
            if (!n->is_string())
                return Null(Fail(path + " (" + type + ")", "\"name\" must be a string"));
            name = n->get<std::string>();
        }
        const std::string where =
            path + " (" + type + (name.empty() ? "" : " " + QuotedKey(name)) + ")";

        std::unique_ptr<Task> task = BehaviorTaskRegistry::Create(type);
        if (!task) return Null(Fail(where, "unknown task type " + QuotedKey(type)));
        // Done before OnLoad, so the task already knows its tree, type and name while it reads its
        // fields.
        Adopt(*task, _tree, type, name);

        TaskParams params(node, _vars, _file, where, _log);
        // Runs before any child exists, so a task cannot look at its children while loading.
        task->OnLoad(params);
        // The task's own Fail has already written the line, so nothing is logged here.
        if (params.Failed()) return nullptr;
        for (auto& key : params.UnreadKeys())
            Warn(where, "unknown field " + QuotedKey(key) + " ignored");

        const json* children = nullptr;
        if (auto c = node.find("children"); c != node.end()) {
            if (!c->is_array()) return Null(Fail(where, "\"children\" must be a list"));
            children = &*c;
        }
        const std::size_t count = children ? children->size() : 0;
        // Checked before any child is built, so a wrong count is reported on the parent and not
        // hidden by a fault inside a child.
        if (count < task->MinChildren() || count > task->MaxChildren())
            return Null(Fail(where, ChildRule(*task, count)));
        // Leaves return here, which is why they need not derive from ParentTask.
        if (count == 0) return task;
        auto* parent = dynamic_cast<ParentTask*>(task.get());
        if (!parent) return Null(Fail(where, "this task cannot hold children"));
        for (std::size_t i = 0; i < count; ++i) {
            auto child =
                BuildNode((*children)[i], path + ".children[" + std::to_string(i) + "]", depth + 1);
            if (!child) return nullptr;
            parent->AddChild(std::move(child));
        }
        return task;
    }

private:
    // Swallows the false from Fail so that BuildNode can log and return null in a single
    // expression.
    static std::unique_ptr<Task> Null(bool) { return nullptr; }
    // Words the limits for the log: limits of 1 and 1 with no child give "takes exactly 1 child,
    // has 0". The zero case must come first, or a leaf would read "takes exactly 0 children".
    static std::string ChildRule(const Task& task, std::size_t count) {
        const std::size_t lo = task.MinChildren(), hi = task.MaxChildren();
        std::string rule;
        if (hi == 0) {
            rule = "takes no children";
        } else if (lo == hi) {
            // The largest size_t stands for no upper limit.
            rule = "takes exactly " + std::to_string(lo) + (lo == 1 ? " child" : " children");
        } else if (hi == static_cast<std::size_t>(-1)) {
            rule = "takes at least " + std::to_string(lo) + (lo == 1 ? " child" : " children");
        } else {
            rule = "takes " + std::to_string(lo) + " to " + std::to_string(hi) + " children";
        }
        return rule + ", has " + std::to_string(count);
    }

    const std::string& _file;
    BehaviorTree& _tree;
    SharedVariables& _vars;
    LogSink& _log;
};

std::optional<BehaviorTreeAsset::Built> BehaviorTreeAsset::Build(const json& doc,
                                                                 const std::string& file,
                                                                 BehaviorTree& tree,
                                                                 SharedVariables& vars,
                                                                 LogSink& log) {
    Builder b(file, tree, vars, log);
    // Needed before the loop, because key() works only on iterators over an object.
    if (!doc.is_object()) {
        b.Fail("top level", "expected a JSON object");
        return std::nullopt;
    }
    Built built;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string& k = it.key();
        if (k == "tickInterval") {
            const json& t = it.value();
            if (!t.is_number() || !std::isfinite(t.get<double>()) || t.get<double>() < 0) {
                b.Fail("tickInterval", "expected seconds, 0 or more");
                return std::nullopt;
            }
            built.tickInterval = t.get<float>();
        } else if (k == "restartWhenComplete") {
            if (!it.value().is_boolean()) {
                b.Fail("restartWhenComplete", "expected true or false");
                return std::nullopt;
            }
            // Stays unset when the asset has no such field, which lets the caller tell "false"
            // from "not given".
            built.restartWhenComplete = it.value().get<bool>();
        } else if (k != "variables" && k != "root") {
            // "variables" and "root" are left for the steps below, which need a fixed order that
            // the loop over the keys does not give.
            b.Warn("top level", "unknown field " + QuotedKey(k) + " ignored");
        }
    }
    // Variables first: the tasks link to them while they are read.
    if (auto v = doc.find("variables"); v != doc.end() && !b.DeclareVariables(*v))
        return std::nullopt;
    auto root = doc.find("root");
    if (root == doc.end()) {
        b.Fail("top level", "\"root\" task is missing");
        return std::nullopt;
    }
    built.root = b.BuildNode(*root, "root", 0);
    // The variables declared above are still in place at this point; SetAsset clears them when it
    // gets nothing back.
    if (!built.root) return std::nullopt;
    return built;
}

}  // namespace engine
