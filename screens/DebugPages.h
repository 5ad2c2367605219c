#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

// One control of a debug page: a button, and what pressing it does (nothing for the
// buttons the pages show without an action yet).
struct DebugButton {
    std::string label;
    std::function<void()> action;
};

// A page of the tester's debug console. The window draws its buttons in order; the
// page holds only the actions, so they run the same from a test.
class IDebugPage {
public:
    virtual ~IDebugPage() = default;
    virtual std::string Title() const = 0;
    virtual const std::vector<DebugButton>& Buttons() const { return _buttons; }
    // Presses the button with this label; false when the page has none.
    bool Press(const std::string& label) const;

protected:
    std::vector<DebugButton> _buttons;
};

class DebugPlayer final : public IDebugPage {
public:
    DebugPlayer();
    std::string Title() const override { return "Player"; }
    int specialOfferIndex = 1;
};

class DebugAD final : public IDebugPage {
public:
    DebugAD();
    std::string Title() const override { return "AD"; }
};

class DebugGoldenKey final : public IDebugPage {
public:
    DebugGoldenKey();
    std::string Title() const override { return "GoldenKey"; }
};

class DebugLevel final : public IDebugPage {
public:
    DebugLevel();
    std::string Title() const override { return "Level"; }
};

// The four pages in the order of the console's tab row.
std::vector<std::unique_ptr<IDebugPage>> MakeDebugPages();
