// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The base of every component: an owner that destroys what it owns, a name, and
// the event type that every handler has (it takes the component that raised it).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class TObject {
  public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

class TComponent : public TObject {
  public:
    // Made by its owner's CreateComponent, which keeps it; nothing here needs
    // the owner again.
    explicit TComponent(TComponent* /*Owner*/) {}
    ~TComponent() override { DestroyComponents(); }

    const std::string& Name() const { return name_; }
    void SetName(std::string Name) { name_ = std::move(Name); }

    // Creates a component owned by this one; it lives until this one is destroyed.
    template <class T, class... Args>
    T* CreateComponent(Args&&... args) {
        auto component = std::make_unique<T>(this, std::forward<Args>(args)...);
        T* raw = component.get();
        components_.push_back(std::move(component));
        return raw;
    }

    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int Index) const {
        return components_.at(static_cast<std::size_t>(Index)).get();
    }

  protected:
    // Destroys the owned components, the last created first. Classes whose own
    // resources the components depend on call it before releasing them.
    void DestroyComponents() {
        while (!components_.empty()) components_.pop_back();
    }

  private:
    std::string name_;
    std::vector<std::unique_ptr<TComponent>> components_;
};

}  // namespace platform
