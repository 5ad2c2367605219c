#pragma once
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "engine/Engine.h"

// Picks one element of a list, uniformly or by weights, drawing from the engine's
// seeded generator.
template <class T>
class Randomizer {
public:
    Randomizer() = default;
    Randomizer(std::vector<T> elements, const std::vector<float>& probabilities) {
        ResetElements(std::move(elements), probabilities);
    }
    Randomizer(std::vector<T> elements, const std::vector<int>& probabilities) {
        ResetElements(std::move(elements), probabilities);
    }

    // Uniform choice.
    void ResetElements(std::vector<T> elements) {
        _elements = std::move(elements);
        _probabilityBounds.clear();
        _isEven = true;
    }
    void ResetElements(std::vector<T> elements, const std::vector<int>& probabilities) {
        ResetElements(std::move(elements),
                      std::vector<float>(probabilities.begin(), probabilities.end()));
    }
    // Weighted choice. Refused (the previous state stays) when the counts differ or
    // the weights are not non-negative numbers with a positive sum.
    void ResetElements(std::vector<T> elements, const std::vector<float>& probabilities) {
        if (probabilities.size() != elements.size()) {
            Error("Count of probabilities should be equal to count of elements");
            return;
        }
        float sum = 0;
        for (float w : probabilities) {
            if (!(w >= 0) || !std::isfinite(w)) {
                Error("Probabilities should not be negative");
                return;
            }
            sum += w;
        }
        if (!(sum > 0) && !elements.empty()) {
            Error("Sum of probabilities should be greater than zero");
            return;
        }
        _elements = std::move(elements);
        _isEven = false;
        _probabilityBounds.assign(probabilities.size(), 0.f);
        for (std::size_t i = 0; i < probabilities.size(); ++i) {
            const float share = probabilities[i] / sum;
            _probabilityBounds[i] = i == 0 ? share : share + _probabilityBounds[i - 1];
        }
        // Rounding must not leave a gap below 1 that no element covers.
        if (!_probabilityBounds.empty()) _probabilityBounds.back() = 1.f;
    }

    // Nothing when there are no elements.
    std::optional<T> Get() const {
        if (_elements.size() <= 1) return First();
        auto& random = engine::Engine::Get().random();
        if (_isEven)
            return _elements[static_cast<std::size_t>(
                random.Range(0, static_cast<int>(_elements.size())))];
        return GetWithDraw(random.Value());
    }
    // The choice for a given draw r in [0, 1]: the first element whose bound is at
    // least r (uniform lists split [0, 1] into equal parts). Lets tests pin the draw.
    std::optional<T> GetWithDraw(float r) const {
        if (_elements.size() <= 1) return First();
        if (_isEven) {
            const std::size_t n = _elements.size();
            const float scaled = r * static_cast<float>(n);
            if (!(scaled > 0)) return _elements.front();
            if (scaled >= static_cast<float>(n)) return _elements.back();
            return _elements[static_cast<std::size_t>(scaled)];
        }
        if (r <= _probabilityBounds[0]) return _elements[0];
        for (std::size_t i = 1; i < _probabilityBounds.size(); ++i) {
            if (_probabilityBounds[i - 1] < r && r <= _probabilityBounds[i]) return _elements[i];
        }
        return _elements.back();  // r above 1
    }

    const std::vector<float>& Probabilities() const { return _probabilityBounds; }
    const std::vector<T>& Elements() const { return _elements; }
    bool IsEven() const { return _isEven; }

private:
    std::optional<T> First() const {
        if (_elements.empty()) return std::nullopt;
        return _elements.front();
    }
    static void Error(const char* message) {
        engine::Engine::Get().log().Write(engine::LogType::Error, message);
    }

    std::vector<float> _probabilityBounds;  // cumulative upper bounds; empty for a uniform choice
    std::vector<T> _elements;
    bool _isEven = true;
};
