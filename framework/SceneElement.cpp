/*
 * Registration passes through three steps: an element enters the id and class maps, has its
 * declared members filled from those maps, and then gets Init. SceneElementManager does this for a
 * single element, while SceneElementConfig runs each step over its whole list before the next. The
 * maps hold plain pointers, so an element must stay alive until it is unregistered.
 */
#include "framework/SceneElement.h"

#include <algorithm>

#include "framework/Log.h"

namespace Tessel {

void SceneElementManager::RegisterElement(SceneElement* element, const std::any* data) {
    if (!TryAddElementToDictioinary(element)) return;
    InjectDependencies(element);
    element->Init(data);
}

bool SceneElementManager::TryAddElementToDictioinary(SceneElement* element) {
    if (_idToElement.count(element->ID)) {
        Log::Error("An element with the same id [" + element->ID + "] already exists.");
        return false;
    }
    _typeToElements[std::type_index(typeid(*element))].push_back(element);
    _idToElement[element->ID] = element;
    return true;
}

void SceneElementManager::InjectDependencies(SceneElement* targetElement) {
    InjectionList list(*this);
    targetElement->DeclareInjections(list);
}

void SceneElementManager::UnregisterElement(SceneElement* element) {
    auto byId = _idToElement.find(element->ID);
    if (byId == _idToElement.end()) {
        Log::Error("Element manager doesn't contain an element with ID [" + element->ID + "]");
        return;
    }
    // Free runs while the element can still be found in both maps.
    element->Free();
    _idToElement.erase(byId);
    auto list = _typeToElements.find(std::type_index(typeid(*element)));
    if (list == _typeToElements.end()) return;
    // Erasing keeps the order of the rest, so the front stays the earliest registered.
    std::erase(list->second, element);
    if (list->second.empty()) _typeToElements.erase(list);
}

bool SceneElementManager::ContainsElement(const SceneElement* element) const {
    return _idToElement.count(element->ID) != 0;
}

void SceneElementManager::ClearElements() {
    _typeToElements.clear();
    _idToElement.clear();
}

SceneElement* SceneElementManager::Resolve(std::type_index type, const std::string& id) const {
    auto list = _typeToElements.find(type);
    if (list == _typeToElements.end() || list->second.empty()) return nullptr;
    // The id matters only when several elements share the class: a sole element is returned even
    // if another id was asked for.
    if (list->second.size() == 1 || id.empty()) return list->second.front();
    auto byId = _idToElement.find(id);
    return byId == _idToElement.end() ? nullptr : byId->second;
}

void SceneElementConfig::Awake() {
    auto& manager = SceneElementManager::Instance();
    // A duplicate id stays out of the maps (and says so) but is still set up, as listed.
    for (SceneElement* e : _elements)
        if (e) manager.TryAddElementToDictioinary(e);
    // Separate passes let an Init use other listed elements whose members are already filled.
    for (SceneElement* e : _elements)
        if (e) manager.InjectDependencies(e);
    for (SceneElement* e : _elements)
        if (e) e->Init(nullptr);
}

void SceneElementConfig::OnDestroy() {
    // Without this check, Instance() would build a new, empty registry during teardown.
    if (!SceneElementManager::HasInstance()) return;
    for (SceneElement* e : _elements)
        if (e) SceneElementManager::Instance().UnregisterElement(e);
}

}  // namespace Tessel
