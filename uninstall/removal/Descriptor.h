/*
 * Ties a system file descriptor to one handle: moving passes it on, copying is ruled out, and the
 * destructor closes whatever is still held.
 */
#pragma once
// An open file descriptor, closed when its handle goes.

#include <unistd.h>

#include <utility>

namespace tolvane::removal {

class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    Descriptor(Descriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        // The old descriptor goes to other and is closed when that handle ends; self-assignment
        // changes nothing.
        std::swap(descriptor_, other.descriptor_);
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (descriptor_ >= 0) ::close(descriptor_);
    }

    int Get() const { return descriptor_; }
    bool Valid() const { return descriptor_ >= 0; }

private:
    int descriptor_ = -1;
};

}   // namespace tolvane::removal
