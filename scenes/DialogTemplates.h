#pragma once

namespace engine {
class World;
}

// Registers the dialog templates under "Dialogs/<ClassName>".
void RegisterDialogTemplates(engine::World& world);
